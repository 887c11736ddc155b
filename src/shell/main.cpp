// The pane as an application of its own: the window appears at once and the
// adapter is brought up right after it is on screen, so the scan wait of the
// start-up never keeps the window from appearing.
#include "pages/about/AboutInformation.h"
#include "platform/iokit/SocketServices.h"
#include "platform/toolkit/Alerts.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScanWait.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    toolkit::installApplicationNames();

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("The folder the driver is installed under (default: $%1, else the emulated adapter's).")
            .arg(QString::fromLatin1(kDriverRootVariable)),
        QStringLiteral("DIR"));
    options.addOption(root);
    options.process(app);
    if (options.isSet(root)) {
        SetDriverRoot(options.value(root).toStdString());
    }

    // The card's driver runs in a process of its own and is reached over the
    // registry folder's sockets.
    iokit::installSocketServiceSource();
    toolkit::installMessageBoxAlerts();
    toolkit::installBusyScanWait();

    Tevaro7100PreferencePane pane;
    pane.showAndAwake();
    return QApplication::exec();
}
