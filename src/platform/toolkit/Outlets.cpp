#include "platform/toolkit/Outlets.h"

#include "platform/log/Log.h"

namespace toolkit {

void reportMissingOutlet(const QObject& root, const char* name) {
    qwlog::always(qwlog::format("!!!! Outlets - %s has no outlet named %s !!!!\n",
                                root.objectName().toUtf8().constData(), name));
}

}  // namespace toolkit
