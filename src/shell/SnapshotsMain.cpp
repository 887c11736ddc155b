// The pane without a display: brings the adapter up as the pane would, then
// writes a picture of each page into the folder named on the command line and
// prints where each one is.
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "platform/iokit/SocketServices.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScanWait.h"
#include "shell/ApplicationIcon.h"
#include "shell/CommandLine.h"
#include "shell/PaneSnapshots.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>
#include <QTextStream>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says for every window that it cannot pass size hints
// on; without a window system there is nobody to pass them to.
void dropSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char* argv[]) {
    CommandLine commandLine("tevaro7100-snapshots",
                            QStringLiteral("The pane without a display: brings the card up as the pane would and\n"
                                           "writes a PNG picture of each page into FOLDER, printing each file's path.\n"
                                           "It draws offscreen unless QT_QPA_PLATFORM names another platform."),
                            1);
    commandLine.parser().addPositionalArgument(QStringLiteral("FOLDER"),
                                               QStringLiteral("Where the pictures go (made when missing)."));
    if (const auto done = commandLine.answerBeforeApplication(argc, argv)) {
        return *done;
    }
    // Pictures made here look the same whatever display the caller has.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qtHandler = qInstallMessageHandler(dropSizeHintNotes);
    QApplication app(argc, argv);
    toolkit::installApplicationNames();
    installApplicationIcon();
    if (const auto refused = commandLine.refuseWrongArguments(QApplication::arguments())) {
        return *refused;
    }
    // Alerts stay on standard error: nobody could dismiss a window here.
    iokit::installSocketServiceSource();
    toolkit::installBusyScanWait();

    Tevaro7100PreferencePane pane;
    pane.show();
    QApplication::processEvents();
    pane.awakeContents();
    // One refresh, as the page's timer would give two seconds later.
    if (auto* linkPage = pane.contents().find<CurrentWirelessNetworkController>("LinkStatusPage")) {
        linkPage->OnTimer();
    }

    const QStringList files = writePageSnapshots(pane, commandLine.parser().positionalArguments().constFirst());
    QTextStream out(stdout);
    for (const QString& file : files) {
        out << file << '\n';
    }
    return files.isEmpty() ? 1 : 0;
}
