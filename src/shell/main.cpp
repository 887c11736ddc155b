// The pane as an application of its own: the window appears at once and the
// adapter is brought up right after it is on screen, so the scan wait of the
// start-up never keeps the window from appearing.
#include "pages/about/AboutInformation.h"
#include "platform/iokit/SocketServices.h"
#include "platform/toolkit/Alerts.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScanWait.h"
#include "shell/ApplicationIcon.h"
#include "shell/CommandLine.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    CommandLine commandLine("tevaro7100",
                            QStringLiteral("The Tevaro 7100 wireless adapter utility: link status, site survey,\n"
                                           "profiles, advanced settings and versions of the card. It finds the\n"
                                           "card's driver in the registry folder (see qw7100-emulatord --help)."),
                            0);
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("The folder the driver is installed under (default: $%1, else the emulated adapter's).")
            .arg(QString::fromLatin1(kDriverRootVariable)),
        QStringLiteral("DIR"));
    commandLine.parser().addOption(root);
    if (const auto done = commandLine.answerBeforeApplication(argc, argv)) {
        return *done;
    }
    QApplication app(argc, argv);
    toolkit::installApplicationNames();
    // Ties the window to the desktop entry, so the desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tevaro.Tevaro7100"));
    if (const auto refused = commandLine.refuseWrongArguments(QApplication::arguments())) {
        return *refused;
    }
    if (commandLine.parser().isSet(root)) {
        SetDriverRoot(commandLine.parser().value(root).toStdString());
    }
    // The card's driver runs in a process of its own and is reached over the
    // registry folder's sockets.
    iokit::installSocketServiceSource();
    toolkit::installMessageBoxAlerts();
    toolkit::installBusyScanWait();

    // Only the page it opens on before the first frame; the rest follows at once.
    Tevaro7100PreferencePane pane(nullptr, ContentsLoading::ShownPageFirst);
    // The icon's image plug-ins take longer to load than the whole page: the
    // window gets its icon right after its first frame, before anything wakes.
    pane.showAndAwake(installApplicationIcon);
    return QApplication::exec();
}
