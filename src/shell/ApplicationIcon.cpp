#include "shell/ApplicationIcon.h"

#include <QApplication>

// A resource compiled into a static library is registered only when asked
// for; outside any namespace, as the registration function lives there.
static void registerResources() { Q_INIT_RESOURCE(Tevaro7100); }

QIcon applicationIcon() {
    registerResources();
    return QIcon(QStringLiteral(":/icons/org.tevaro.Tevaro7100.svg"));
}

void installApplicationIcon() { QApplication::setWindowIcon(applicationIcon()); }
