// The pane as an application of its own: the window appears at once and the
// adapter is brought up right after it is on screen, so the scan wait of the
// start-up never keeps the window from appearing.
#include "platform/iokit/SocketServices.h"
#include "platform/toolkit/Alerts.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScanWait.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    toolkit::installApplicationNames();
    // The card's driver runs in a process of its own and is reached over the
    // registry folder's sockets.
    iokit::installSocketServiceSource();
    toolkit::installMessageBoxAlerts();
    toolkit::installBusyScanWait();

    Tevaro7100PreferencePane pane;
    pane.showAndAwake();
    return QApplication::exec();
}
