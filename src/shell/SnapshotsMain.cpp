// The pane without a display: brings the adapter up as the pane would, then
// writes a picture of each page into the folder named on the command line and
// prints where each one is.
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "platform/iokit/SocketServices.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScanWait.h"
#include "shell/PaneSnapshots.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    toolkit::installApplicationNames();
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tevaro7100-snapshots <folder>\n");
        return 2;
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

    const QStringList files = writePageSnapshots(pane, args.at(1));
    QTextStream out(stdout);
    for (const QString& file : files) {
        out << file << '\n';
    }
    return files.isEmpty() ? 1 : 0;
}
