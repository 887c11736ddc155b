/*
 * Logs a failure that names the root object and the outlet a lookup could not find.
 */
#include "platform/toolkit/Outlets.h"

#include "platform/log/Log.h"

namespace toolkit {

void reportMissingOutlet(const QObject& root, const char* name) {
    QW_DEBUG_LINE(qwlog::Kind::Failure, "Outlets",
                  qwlog::format("%s has no outlet named %s", root.objectName().toUtf8().constData(), name));
}

}  // namespace toolkit
