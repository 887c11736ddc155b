// The glue that stands where the original window toolkit stood: modal alerts,
// sheets, the scan wait and the pane's timers that keep still while any of
// them runs.
#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "platform/seams/Assertion.h"
#include "platform/seams/Sleeper.h"
#include "platform/toolkit/Alerts.h"
#include "platform/toolkit/ModalGuard.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/PaneTimer.h"
#include "platform/toolkit/ScanWait.h"
#include "platform/toolkit/ScriptedResponder.h"
#include "platform/toolkit/Sheets.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Drives the pane's timers, alerts, sheets, scan wait, settings and log batching, mostly with a
// scripted responder answering in place of a person. The silence tests call tick() by hand on a
// 2000 ms timer from inside the modal step, so the result depends on the modal state and not on
// the clock. Alert presenter, sleeper, main window, settings folder, log writer and assertion
// observer are set for the whole process, so what one test leaves installed the next one meets. Qt
// Test runs each private slot as a test and pairs a slot ending in _data with its namesake, once
// per row.
class ToolkitTest final : public QObject {
    Q_OBJECT

private slots:
    void timerTicksWhenNothingModalRuns();
    void aTickWritesItsLinesInOneCallAtItsEnd();
    void timerReportsItsIntervalAndHowManyRun();
    void timersAreSilentWhileAnAlertIsUp();
    void timersAreSilentWhileASheetRuns();
    void sheetReturnsTheCodeItsActionEndedWith_data();
    void sheetReturnsTheCodeItsActionEndedWith();
    void busyScanWaitKeepsTimersSilentAndShowsABusyCursor();
    void responderRecordsWaitsWithoutWaiting();
    void aGoneResponderHandsBackWhatAnsweredBefore();
    void assertionReportReturnsToTheCaller();
    void alertIsTitledWithTheDisplayNameAndCentredOnThePane();
    void settingsLiveInTheUsersConfigurationFolder();
    void aSettingsFileThatIsNoFileIsLeftAlone_data();
    void aSettingsFileThatIsNoFileIsLeftAlone();
};

void ToolkitTest::timerTicksWhenNothingModalRuns() {
    int ticks = 0;
    toolkit::PaneTimer timer(5ms, [&ticks] { ++ticks; });
    // A tick by hand runs the action even though the timer was never started; the silence tests
    // rely on this.
    timer.tick();
    QCOMPARE(ticks, 1);
    timer.start();
    // The count already stands at 1, so reaching 3 takes at least two ticks from the event loop,
    // which this macro keeps running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000); // it repeats on its own
    timer.stop();
    QVERIFY(!timer.isRunning());
}

void ToolkitTest::timerReportsItsIntervalAndHowManyRun() {
    // The count covers the whole process, so everything below is measured against this starting
    // value instead of zero.
    const int before = toolkit::PaneTimer::runningCount();
    toolkit::PaneTimer timer(2000ms, [] {});
    QCOMPARE(timer.interval(), 2000ms);
    QCOMPARE(toolkit::PaneTimer::runningCount(), before);
    timer.start();
    timer.start();  // a restart, not a second timer
    QCOMPARE(toolkit::PaneTimer::runningCount(), before + 1);
    {
        toolkit::PaneTimer other(50ms, [] {});
        other.start();
        QCOMPARE(toolkit::PaneTimer::runningCount(), before + 2);
    }  // a running timer that goes away no longer counts
    QCOMPARE(toolkit::PaneTimer::runningCount(), before + 1);
    timer.stop();
    // Stopping a stopped timer must not count down again: the result is the starting value, not
    // one less.
    timer.stop();
    QCOMPARE(toolkit::PaneTimer::runningCount(), before);
}

void ToolkitTest::timersAreSilentWhileAnAlertIsUp() {
    int ticks = 0;
    toolkit::PaneTimer timer(2000ms, [&ticks] { ++ticks; });
    toolkit::ScriptedResponder responder;
    // The responder calls this while the alert counts as up, so the tick arrives exactly when it
    // has to be swallowed.
    responder.onAlert = [&timer](const seams::AlertText&) { timer.tick(); };

    seams::runModalAlert({"EEPRON error!!", "EEPROM Version error. Please update EEPROM contents."});

    QCOMPARE(ticks, 0);
    QCOMPARE(responder.alerts.size(), std::size_t{1});
    QCOMPARE(responder.alerts[0].message, std::string("EEPRON error!!"));
    QCOMPARE(responder.alerts[0].informative,
             std::string("EEPROM Version error. Please update EEPROM contents."));
    timer.tick();
    QCOMPARE(ticks, 1); // and ticks again once it is dismissed
}

void ToolkitTest::timersAreSilentWhileASheetRuns() {
    int ticks = 0;
    toolkit::PaneTimer timer(2000ms, [&ticks] { ++ticks; });
    toolkit::ScriptedResponder responder;
    QDialog dialog;
    // The dialog gets no window title; the object name is what the responder is expected to record
    // in sheetTitles.
    dialog.setObjectName(QStringLiteral("HiddenSSIDWindow"));
    // The script runs inside runSheet: it ticks first, while the sheet is still up, and only then
    // ends it with code 1, which runSheet returns.
    responder.expectSheet([&timer](QDialog& d) {
        timer.tick();
        toolkit::stopModalWithCode(d, 1);
    });

    QCOMPARE(toolkit::runSheet(dialog), 1);
    QCOMPARE(ticks, 0);
    QCOMPARE(responder.sheetTitles, std::vector<QString>{QStringLiteral("HiddenSSIDWindow")});
    QVERIFY(!dialog.isVisible()); // ordered out
}

void ToolkitTest::sheetReturnsTheCodeItsActionEndedWith_data() {
    QTest::addColumn<int>("action"); // -1: the script leaves the dialog open
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("leftOpen");
    QTest::newRow("confirm") << 1 << 1 << 0;
    QTest::newRow("cancel") << 0 << 0 << 0;
    // Cancel and a sheet left open both return 0, so only the leftOpen count tells these two rows
    // apart.
    QTest::newRow("left open") << -1 << 0 << 1;
}

void ToolkitTest::sheetReturnsTheCodeItsActionEndedWith() {
    QFETCH(int, action);
    QFETCH(int, code);
    QFETCH(int, leftOpen);
    toolkit::ScriptedResponder responder;
    QDialog dialog;
    responder.expectSheet([action](QDialog& d) {
        if (action >= 0) {
            toolkit::stopModalWithCode(d, action);
        }
    });
    QCOMPARE(toolkit::runSheet(dialog), code);
    QCOMPARE(responder.sheetsLeftOpen, leftOpen);
    // A sheet nobody expected is answered with cancel, and counted.
    QCOMPARE(toolkit::runSheet(dialog), 0);
    // The single expectation was used up by the first runSheet, even in the row that left the
    // dialog open, so the second call counts as unexpected.
    QCOMPARE(responder.unexpectedSheets, 1);
}

void ToolkitTest::busyScanWaitKeepsTimersSilentAndShowsABusyCursor() {
    int ticks = 0;
    toolkit::PaneTimer timer(2000ms, [&ticks] { ++ticks; });
    bool busyDuringWait = false;
    // Runs inside the wait's event loop, as a timer firing during the scan would.
    QTimer::singleShot(10ms, [&] {
        timer.tick();
        // overrideCursor() is null when no override is set, so that has to be checked before the
        // shape is asked for.
        busyDuringWait = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    toolkit::BusyScanWait wait;
    // The shot at 10 ms falls well inside these 80 ms; a wait that blocked without running events
    // would leave busyDuringWait false.
    wait.sleepFor(80ms);

    QVERIFY(busyDuringWait);
    QCOMPARE(ticks, 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // A guard still active after the wait would keep the pane's timers silent from then on.
    QVERIFY(!toolkit::ModalGuard::active());
}

void ToolkitTest::responderRecordsWaitsWithoutWaiting() {
    toolkit::ScriptedResponder responder;
    bool guarded = false;
    // A recorded wait takes no time but must still count as modal, so the guard is sampled from
    // within it.
    responder.onWait = [&guarded](std::chrono::milliseconds) { guarded = toolkit::ModalGuard::active(); };
    seams::sleepFor(3000ms);
    QCOMPARE(responder.waits, std::vector<std::chrono::milliseconds>{3000ms});
    QVERIFY(guarded);
}

void ToolkitTest::aGoneResponderHandsBackWhatAnsweredBefore() {
    struct Recorder final : seams::AlertPresenter, seams::Sleeper {
        void runModal(const seams::AlertText& alert) override { alerts.push_back(alert.message); }
        void sleepFor(std::chrono::milliseconds duration) override { waits.push_back(duration); }
        std::vector<std::string> alerts;
        std::vector<std::chrono::milliseconds> waits;
    } before;
    // Both seams must be set before the first responder is built, since it hands back what it
    // found in place.
    seams::setAlertPresenter(&before);
    seams::setSleeper(&before);
    {
        toolkit::ScriptedResponder outer;
        {
            toolkit::ScriptedResponder inner;
            seams::runModalAlert({"inner", ""});
            QCOMPARE(inner.alerts.size(), std::size_t{1});
        }
        QCOMPARE(toolkit::ScriptedResponder::current(), &outer);
        seams::runModalAlert({"outer", ""});
        QCOMPARE(outer.alerts.size(), std::size_t{1});
    }
    QCOMPARE(toolkit::ScriptedResponder::current(), nullptr);
    seams::runModalAlert({"after", ""});
    seams::sleepFor(3000ms);
    // The recorder is a local object, so the seams let go of it before it is destroyed. A failing
    // QCOMPARE returns at once, which is why this comes ahead of the closing compares.
    seams::setAlertPresenter(nullptr);
    seams::setSleeper(nullptr);
    // Only the last alert arrives here: "inner" and "outer" were each taken by the responder in
    // force at the time.
    QCOMPARE(before.alerts, std::vector<std::string>{"after"});
    QCOMPARE(before.waits, std::vector<std::chrono::milliseconds>{3000ms});
}

void ToolkitTest::assertionReportReturnsToTheCaller() {
    std::vector<seams::AssertionFailure> reports;
    seams::setAssertionObserverForTests(
        [&reports](const seams::AssertionFailure& f) { reports.push_back(f); });
    seams::handleFailureInMethod({"OnTimer:", "CurrentWirelessNetworkController",
                                  "CurrentWirelessNetworkController", 1,
                                  "Invalid parameter not satisfying: FALSE"});
    // The observer holds a reference to the local vector and must be gone before the function
    // returns.
    seams::setAssertionObserverForTests({});
    QCOMPARE(reports.size(), std::size_t{1}); // still running: it never aborts
}

void ToolkitTest::alertIsTitledWithTheDisplayNameAndCentredOnThePane() {
    QWidget pane;
    pane.setGeometry(200, 150, 800, 500);
    pane.show();
    toolkit::setMainWindow(&pane);
    QString title;
    QWidget* parent = nullptr;
    QPoint centre;
    // Queued before runModal blocks, this fires in the alert's own event loop. It copies what the
    // test needs while the box exists, then accepts it so that runModal can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        parent = box->parentWidget();
        centre = box->geometry().center();
        box->accept();
    });
    toolkit::MessageBoxAlertPresenter().runModal({"No seleted item", "Please select an item to connect to."});
    toolkit::setMainWindow(nullptr);

    QCOMPARE(title, QStringLiteral("Tevaro 7100 Wireless")); // not the program file's name
    QCOMPARE(parent, &pane);
    // The distance is the sum of both offsets: a box 16 pixels right and 11 down gives 27 and
    // passes, while 20 and 20 gives 40 and fails.
    QVERIFY2((centre - pane.geometry().center()).manhattanLength() < 40,
             qPrintable(QStringLiteral("alert centred at %1,%2").arg(centre.x()).arg(centre.y())));
}

void ToolkitTest::settingsLiveInTheUsersConfigurationFolder() {
    QTemporaryDir folder;
    toolkit::setPaneSettingsFolder(folder.path());
    {
        // The inner block lets go of the settings before the file is looked for, as QSettings
        // writes pending changes when it is destroyed.
        auto settings = toolkit::paneSettings();
        settings->setValue(QStringLiteral("Pane/page"), 2);
    }
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Tevaro/tevaro7100.conf"))));
    QCOMPARE(toolkit::paneSettings()->value(QStringLiteral("Pane/page")).toInt(), 2);
}

void ToolkitTest::aSettingsFileThatIsNoFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"link", "fifo", "folder", "link to the lock", "fifo as the lock"}) {
        // The row name is also the instruction: its start picks what is put in the way, its ending
        // picks whether that takes the place of the settings file or of its lock.
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

// Opening a FIFO waits for a writer for ever, and a link would be written
// through: neither is opened, and the settings start from the defaults.
void ToolkitTest::aSettingsFileThatIsNoFileIsLeftAlone() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    toolkit::setPaneSettingsFolder(folder.path());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Tevaro")));
    const QString file = toolkit::paneSettingsFile();
    QCOMPARE(file, folder.filePath(QStringLiteral("Tevaro/tevaro7100.conf")));
    // The target lies outside the Tevaro folder, so it does not add to the entry count at the end.
    const QString target = folder.filePath(QStringLiteral("target"));
    {
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Page 3 is the telltale: reading through a link would yield 3 instead of the default -1,
        // and writing through it would change these bytes.
        out.write("[Pane]\npage=3\n");
    }
    // "link to the lock" gives tevaro7100.conf.lock, plain "link" gives tevaro7100.conf itself.
    const QString path = kind.endsWith(QStringLiteral("lock")) ? file + QStringLiteral(".lock") : file;
    if (kind.startsWith(QStringLiteral("link"))) {
        QVERIFY(QFile::link(target, path));
    } else if (kind.startsWith(QStringLiteral("fifo"))) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    {
        const auto settings = toolkit::paneSettings();
        QCOMPARE(settings->value(QStringLiteral("Pane/page"), -1).toInt(), -1);
        settings->setValue(QStringLiteral("Pane/page"), 2);
        // Forces the write to be attempted now, while the obstacle is in place.
        settings->sync();
    }
    toolkit::remember(QStringLiteral("Pane/view"), QStringLiteral("channels"));
    // Still -1 and not 2: the value set above must not have reached any file that a later read
    // would find.
    QCOMPARE(toolkit::remembered(QStringLiteral("Pane/page"), -1).toInt(), -1);
    QFile in(target);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("[Pane]\npage=3\n"));
    const QFileInfo left(path);
    // isFile() follows links and would be true for a link to the target, so links are checked by
    // isSymLink() instead.
    QVERIFY(kind.startsWith(QStringLiteral("link")) ? left.isSymLink() : !left.isFile());
    // QDir::System is needed for a FIFO to be listed at all. The one entry is the obstacle itself,
    // so no settings, lock or temporary file was left beside it.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("Tevaro"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
    toolkit::setPaneSettingsFolder({});
}

// Lines of one tick go to the writer together when the tick ends, in order and
// unchanged, nested batches included; a tick that writes nothing writes nothing.
void ToolkitTest::aTickWritesItsLinesInOneCallAtItsEnd() {
    std::vector<std::string> writes;
    // Each writer call adds one element, so the size of the vector counts the calls and not the
    // lines.
    qwlog::setWriterForTests([&writes](std::string_view text) { writes.emplace_back(text); });
    toolkit::PaneTimer timer(2000ms, [&writes] {
        qwlog::always("first line\n");
        {
            // This batch ends inside the tick's own; if its end wrote anything out, the check
            // after the block would find writes no longer empty.
            const qwlog::Batch inner;
            qwlog::alwaysf("second line %d\n", 2);
        }
        QVERIFY(writes.empty());  // nothing yet: the tick is still running
        qwlog::always("third line\n");
    });
    timer.tick();
    QCOMPARE(writes, std::vector<std::string>{"first line\nsecond line 2\nthird line\n"});

    toolkit::PaneTimer quiet(2000ms, [] {});
    quiet.tick();
    // Still the one write from before: a quiet tick must not even pass on an empty string.
    QCOMPARE(writes.size(), std::size_t{1});
    qwlog::always("between ticks\n");
    QCOMPARE(writes.back(), std::string("between ticks\n"));
    // The writer refers to the local vector, so it is removed before that goes away.
    qwlog::setWriterForTests({});
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
