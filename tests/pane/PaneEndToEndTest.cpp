// The real pane against the in-process emulated card: start-up, the device
// watch as the card is pulled and put back, and what the link page shows.
#include "PaneFixture.h"
#include "records/Oids.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/survey/SiteSurveyController.h"
#include "joining/TaskQueue.h"
#include "platform/seams/Assertion.h"
#include "platform/toolkit/PaneTimer.h"
#include "shell/ApplicationIcon.h"
#include "shell/NSDrawerController.h"
#include "shell/Tevaro7100Controller.h"
#include "state/SharedState.h"

#include <QDialog>
#include <QDockWidget>
#include <QLayout>
#include <QApplication>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace std::chrono_literals;
using panetest::PaneFixture;

namespace {
// The last byte of three of these addresses is also the network's channel: 0x06 is 6, 0x0E is 14
// and 0xA5 is 165. kTwinAccessPoint is the exception: 0x22 is 34, while its test row expects
// channel 4.
const std::array<UCHAR, 6> kHome6 = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x06};
const std::array<UCHAR, 6> kFar14 = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x0E};
const std::array<UCHAR, 6> kTwinAccessPoint = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x22};
const std::array<UCHAR, 6> kCh165 = {0x02, 0x00, 0x5E, 0x00, 0x00, 0xA5};
// Compared as a whole, so the 0 and the newline count too. A watch tick writes it in debug and
// release builds alike, but not when the tick returns early.
const char* const kTickLine = "Tevaro7100Controller - G_bBssidListScan = 0\n";
} // namespace

// Drives a whole pane against an emulated card without waiting for real timers. A test wakes the
// pane with awakeContents(), which runs the start-up before it returns, or with showAndAwake(),
// which leaves it to the event loop. It then fires the timers by hand and compares three records:
// the card's journal of requests, the log lines and the texts in the widgets. The fixture's
// responder stands in for waits and alerts, and its callbacks let a test act in the middle of
// them.
class PaneEndToEndTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so a row
    // never sees the card, journal or log of the row before it.
    void init() { fixture = std::make_unique<PaneFixture>(); }
    void cleanup() { fixture.reset(); }

    void windowAppearsBeforeTheAdapterIsAsked();
    void aWindowAboutToAppearMakesOnlyItsRememberedPageFirst();
    void askingForThePartlyLoadedContentsCompletesThem();
    void loadingStartsTheTaskQueueAnew();
    void startsWithTheCardPresentThenOnlyAsksForStatus();
    void pulledCardIsNoticedAndAPutBackCardComesUpOnce();
    void eepromErrorAlertsAndTheStartUpGoesOn();
    void aTickDuringThePhyCheckSendsNothing();
    // Qt Test pairs this with the test of the same name by its _data ending and runs it first to
    // fill the table of rows.
    void linkPageShowsWhyThereIsNoLink_data();
    void linkPageShowsWhyThereIsNoLink();
    void linkPageShowsTheConnectedNetwork_data();
    void linkPageShowsTheConnectedNetwork();
    void aFrequencyOutsideTheTableIsReportedAndTheRefreshGoesOn();
    void aNetworkMissingFromTheScanListHasNoKind();
    void drawerOpensAndClosesWhenAsked();
    void drawerNeverSqueezesTheSurvey();
    void controlWClosesAndControlQQuitsWithTheProjectsIcon();

private:
    // Held by pointer so that a test can destroy the pane early and build another with a different
    // environment, settings folder or way of loading.
    std::unique_ptr<PaneFixture> fixture;
};

// Checks the order of a normal launch: window on screen, then the first-frame callback, then the
// first request to the card. Results are gathered in locals by the callbacks and checked
// afterwards, when the start-up has finished.
void PaneEndToEndTest::windowAppearsBeforeTheAdapterIsAsked() {
    bool onScreenDuringScanWait = false;
    std::size_t requestsDuringScanWait = 0;
    // Called from inside the start-up's scan wait. Firing both timers here imitates timers that
    // come due while the start-up is still waiting; neither may reach the card then.
    fixture->responder().onWait = [&](std::chrono::milliseconds) {
        const QWindow* window = fixture->pane().windowHandle();
        onScreenDuringScanWait = window != nullptr && window->isExposed();
        const std::size_t before = fixture->card().journal().size();
        fixture->mainController().watchTimer().tick();
        fixture->linkPage().refreshTimer().tick();
        // Added up rather than assigned, so a request slipped in during an earlier wait would not
        // be hidden by a later quiet one.
        requestsDuringScanWait += fixture->card().journal().size() - before;
    };

    // What waits for the first frame (the icon, in the program) runs once the
    // window is on screen, before the adapter is asked anything, and once.
    int onScreenCalls = 0;
    bool exposedWhenCalled = false;
    // Starts at 1, and the flag above at false, so that a callback that never runs fails the
    // checks below instead of passing by default.
    std::size_t requestsWhenCalled = 1;
    fixture->pane().showAndAwake([&] {
        ++onScreenCalls;
        const QWindow* window = fixture->pane().windowHandle();
        exposedWhenCalled = window != nullptr && window->isExposed();
        requestsWhenCalled = fixture->card().journal().size();
    });
    QVERIFY(fixture->pane().isVisible());
    QVERIFY(fixture->card().journal().empty()); // nothing is asked until the window is up

    // showAndAwake() has returned before the adapter is asked, so the event loop must be run until
    // the start-up sequence has been counted. QTRY_COMPARE does that and gives up after its
    // timeout.
    QTRY_COMPARE(fixture->sequences(), std::size_t{1});
    QVERIFY(onScreenDuringScanWait);
    QCOMPARE(requestsDuringScanWait, std::size_t{0}); // the timers kept still
    QCOMPARE(fixture->responder().waits, std::vector<std::chrono::milliseconds>{3000ms});
    QCOMPARE(onScreenCalls, 1);
    QVERIFY(exposedWhenCalled);
    QCOMPARE(requestsWhenCalled, std::size_t{0});
    // Asking again for contents that are already awake must not run the first-frame callback a
    // second time.
    fixture->pane().awakeContents();
    QCOMPARE(onScreenCalls, 1);
}

namespace {
// Every named object of the pane's window, its dialogs included.
QStringList namedObjects(const QObject& pane) {
    // findChildren() searches the whole object tree, so controls nested inside pages and dialogs
    // are included as well as direct children.
    QStringList names;
    for (const QObject* object : pane.findChildren<QObject*>()) {
        if (!object->objectName().isEmpty()) {
            names << object->objectName();
        }
    }
    // Sorting makes two panes comparable even when their pages were made in a different order.
    // Repeated names are kept, so an object made twice still shows up as a difference.
    names.sort();
    return names;
}

// Counts the items in the layouts of all tabs. A page that has been made puts one item in its tab,
// so the result is 1 after a partial loading and tabs.count() after a complete one. Every tab
// needs a layout, even while it is empty.
int madeViews(QTabWidget& tabs) {
    int made = 0;
    for (int i = 0; i < tabs.count(); ++i) {
        made += tabs.widget(i)->layout()->count();
    }
    return made;
}
} // namespace

// Compares a pane that loads everything at once with one that first makes only the page it will
// show. Both use the same settings folder, and both must end up with the same named objects and
// the same status texts.
void PaneEndToEndTest::aWindowAboutToAppearMakesOnlyItsRememberedPageFirst() {
    fixture.reset(); // one pane at a time: each remembers its page when it goes
    // Shared by the two panes: the first stores its current page here when it is destroyed, and
    // the second reads it while loading.
    QTemporaryDir config;
    // What the status line says during the start-up's scan wait and once a
    // refresh finds the card joined.
    const auto statusLines = [](PaneFixture& pane, const std::function<void()>& wake) {
        // Both panes go through the same steps, and only `wake` differs. The one scan wait adds
        // one text and the refresh after the join adds another, so a run gives two entries.
        QStringList said;
        pane.responder().onWait = [&](std::chrono::milliseconds) { said << pane.pane().statusText(); };
        wake();
        pane.join(kHome6);
        pane.linkPage().refreshTimer().tick();
        said << pane.pane().statusText();
        return said;
    };
    QStringList wholeContents;
    QStringList wholeStatus;
    {
        // Lives in its own block so that it is destroyed, and its page saved, before the second
        // pane is built.
        PaneFixture whole(panetest::testEnvironment(), config.path());
        wholeStatus = statusLines(whole, [&] { whole.pane().awakeContents(); });
        wholeContents = namedObjects(whole.pane());
        whole.pane().tabView().setCurrentIndex(2); // remembered for the next launch
    }
    fixture = std::make_unique<PaneFixture>(panetest::testEnvironment(), config.path(),
                                            ContentsLoading::ShownPageFirst);
    QTabWidget& tabs = fixture->pane().tabView();
    // Index 2, set on the first pane, is the profiles page. It must be current already at this
    // point, before the pane is shown or woken.
    QCOMPARE(tabs.currentWidget()->objectName(), QStringLiteral("ProfilesTab"));
    QCOMPARE(tabs.currentWidget()->layout()->count(), 1);
    QCOMPARE(madeViews(tabs), 1);
    // Dialogs belong to the part of the contents that is put off, so none exists yet.
    QVERIFY(fixture->pane().findChildren<QDialog*>().isEmpty());
    QVERIFY(fixture->pane().findChild<QDockWidget*>(QStringLiteral("NSdrawer"))->isHidden()); // starts closed

    // The wake step differs from the first pane's: this one goes through the event loop, as a
    // launch does, so it has to wait for the sequence. A failed check in here leaves the lambda,
    // not the test.
    const QStringList status = statusLines(*fixture, [this] {
        fixture->pane().showAndAwake();
        QVERIFY(fixture->card().journal().empty());
        QTRY_COMPARE(fixture->sequences(), std::size_t{1});
    });
    // Completed before any controller woke: the same contents as a whole
    // loading, each page in its tab, and the status line following them.
    QCOMPARE(madeViews(tabs), tabs.count());
    // Equal sorted lists mean that finishing the loading neither left an object out nor made one
    // twice.
    QCOMPARE(namedObjects(fixture->pane()), wholeContents);
    QCOMPARE(status, (QStringList{QStringLiteral("Scanning for networks\u2026"), QStringLiteral("Connected to Home6")}));
    QCOMPARE(status, wholeStatus);
    // Making the other pages must not move the user away from the page already on screen.
    QCOMPARE(tabs.currentWidget()->objectName(), QStringLiteral("ProfilesTab"));
}

// A partly loaded pane may be asked for something on a page that does not exist yet. The lookup
// itself must then finish the loading, without waking anything.
void PaneEndToEndTest::askingForThePartlyLoadedContentsCompletesThem() {
    fixture.reset();
    fixture = std::make_unique<PaneFixture>(panetest::testEnvironment(), QString(), ContentsLoading::ShownPageFirst);
    QTabWidget& tabs = fixture->pane().tabView();
    QCOMPARE(tabs.currentWidget()->objectName(), QStringLiteral("LinkStatusTab"));
    QCOMPARE(madeViews(tabs), 1);

    // The survey page is not the one shown, so its controller can only be found if this call makes
    // the rest of the contents first.
    QVERIFY(fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage") != nullptr);
    QCOMPARE(madeViews(tabs), tabs.count());
    QCOMPARE(fixture->pane().findChildren<QDialog*>().size(), 3);
    QVERIFY(fixture->card().journal().empty()); // made, not woken

    fixture->pane().awakeContents();
    // awakeContents() runs the start-up before returning, so the count can be compared at once,
    // without running the event loop.
    QCOMPARE(fixture->sequences(), std::size_t{1});
    QCOMPARE(madeViews(tabs), tabs.count()); // nothing made twice
}

// The task queue is static and outlives any pane, so loading has to clear it.
void PaneEndToEndTest::loadingStartsTheTaskQueueAnew() {
    // A task left over from a pane loaded before must not be applied by this one.
    fixture.reset();
    // Queued while no pane exists, after the reset above, so the loading below is the only thing
    // that can remove it.
    auto stale = ProfileData::setProfileData(PROFILE_DATA{});
    stale.setTaskType(TaskTypeJoinByBssid);
    TaskQueue::InsertTaskObject(std::move(stale));
    fixture = std::make_unique<PaneFixture>();
    // Building the fixture is enough to empty the queue; the contents have not been woken here.
    QVERIFY(TaskQueue::isEmpty());
    QCOMPARE(fixture->framedLines("TaskQueue"), PaneFixture::debugOnly({"#### TaskQueue - init ####\n"}));
}

// Checks the requests of a normal start-up in order, then that three further watch ticks ask only
// for the connection status.
void PaneEndToEndTest::startsWithTheCardPresentThenOnlyAsksForStatus() {
    fixture->pane().awakeContents();
    // Every outlet and tab was found (said only in debug builds).
    for (const char* loader : {"Nib", "Outlets", "PaneContents"}) {
        QCOMPARE(fixture->framedLines(loader), std::vector<std::string>{});
    }
    // The link page reads its counters first and the about page the card's
    // versions and address; then the card is brought up.
    auto start = fixture->oids();
    // Only the first nine requests are fixed by this test; whatever follows them is left open.
    // Should there be fewer than nine, resize() fills up with zeros and the comparison fails.
    start.resize(9);
    QCOMPARE(start, (std::vector<ULONG>{OID_PRIV_LINK_STATUS, OID_PRIV_EEPROM_VERSION, OID_802_3_CURRENT_ADDRESS,
                                        OID_PRIV_STA_CONFIG,
                                        OID_802_11_NETWORK_TYPES_SUPPORTED, OID_PRIV_RADIO,
                                        OID_802_11_BSSID_LIST_SCAN, OID_802_11_BSSID_LIST,
                                        OID_PRIV_BSSID_LIST_NEXT}));
    QCOMPARE(fixture->sequences(), std::size_t{1});
    QCOMPARE(fixture->responder().waits, std::vector<std::chrono::milliseconds>{3000ms});
    QCOMPARE(G_bDeviceExist, YES);
    QVERIFY(G_pBssidList.numberOfItems() >= 4); // the scan list is fresh
    // Three two-second timers carry the pane: the watch, the link page, the survey.
    QVERIFY(fixture->mainController().watchTimer().isRunning());
    QVERIFY(fixture->linkPage().refreshTimer().isRunning());
    QCOMPARE(fixture->mainController().watchTimer().interval(), 2000ms);
    QCOMPARE(fixture->linkPage().refreshTimer().interval(), 2000ms);
    // The survey's timer is the third. It is not fetched here, but the total would show it missing
    // or started twice.
    QCOMPARE(toolkit::PaneTimer::runningCount(), 3);
    QCOMPARE(fixture->framedLines("Tevaro7100Controller"),
             PaneFixture::debugOnly({"#### Tevaro7100Controller - init ####\n",
                                     "#### Tevaro7100Controller - awakeFromNib ####\n",
                                     "#### Tevaro7100Controller - IsDeviceDriverExist ####\n"}));
    QCOMPARE(fixture->framedLines("LinkStatusPageController"),
             PaneFixture::debugOnly({"#### LinkStatusPageController - awakeFromNib ####\n"}));
    // Keeps only the four steps of bringing the card up, in the order they were logged. Comparing
    // with the full framed line leaves out other methods and other messages of the same class.
    std::vector<std::string> cardStartUp;
    for (const auto& line : fixture->framedLines("QW7100Access")) {
        for (const char* method : {"InitCard", "CheckPhyMode", "RescanBssidList", "QueryBssidList"}) {
            if (line == "#### QW7100Access - " + std::string(method) + " ####\n") {
                cardStartUp.push_back(line);
            }
        }
    }
    QCOMPARE(cardStartUp, PaneFixture::debugOnly({"#### QW7100Access - InitCard ####\n",
                                                  "#### QW7100Access - CheckPhyMode ####\n",
                                                  "#### QW7100Access - RescanBssidList ####\n",
                                                  "#### QW7100Access - QueryBssidList ####\n"}));

    // Start-up requests and lines are dropped so that what follows belongs to the ticks alone.
    fixture->card().clearJournal();
    fixture->logLines.clear();
    for (int i = 0; i < 3; ++i) {
        fixture->mainController().watchTimer().tick();
    }
    // The parentheses matter: they give three copies of the request, whereas braces would give a
    // list of two values, 3 and the request.
    QCOMPARE(fixture->oids(), std::vector<ULONG>(3, OID_GEN_MEDIA_CONNECT_STATUS));
    // Each tick: its entry line (debug builds), then the line written always.
    std::vector<std::string> tickLines;
    // debugOnly() yields nothing in a release build, so the inner loop then adds nothing: three
    // ticks make six expected lines in a debug build and three in a release build.
    for (int i = 0; i < 3; ++i) {
        for (const auto& line : PaneFixture::debugOnly({"#### Tevaro7100Controller - OnTimer ####\n"})) {
            tickLines.push_back(line);
        }
        tickLines.push_back(kTickLine);
    }
    std::vector<std::string> watchLines;
    // A tick also reaches other classes that may log, so only lines naming the controller are
    // compared.
    for (const auto& line : fixture->logLines) {
        if (line.find("Tevaro7100Controller") != std::string::npos) {
            watchLines.push_back(line);
        }
    }
    QCOMPARE(watchLines, tickLines);
}

// Follows one card through removal and return. The watch has to empty the survey, stay quiet while
// the card is away, and run the start-up a single time when it is back.
void PaneEndToEndTest::pulledCardIsNoticedAndAPutBackCardComesUpOnce() {
    fixture->pane().awakeContents();
    // Without rows at the start, the check for an empty list below would prove nothing.
    QVERIFY(fixture->surveyRows() > 0);
    fixture->card().pull();
    fixture->card().clearJournal();

    // Calls the handler directly; elsewhere tick() goes through the timer to the same handler. The
    // watch runs before the link page here, so G_bDeviceExist is already NO when the page
    // refreshes.
    fixture->mainController().OnTimer();
    QCOMPARE(G_bDeviceExist, NO);
    QCOMPARE(fixture->surveyRows(), 0);
    fixture->linkPage().OnTimer();
    QCOMPARE(fixture->linkText("AttachedState"), QStringLiteral("No Wireless Driver Attached"));
    QCOMPARE(fixture->linkText("LinkState"), QStringLiteral("Disconnected"));
    fixture->mainController().OnTimer(); // still away: nothing comes up
    // Covers both watch ticks and the link page's refresh: none of them left a request in the
    // journal while the card was out.
    QVERIFY(fixture->card().journal().empty());
    // Whatever refills the survey list while the card is away, the next tick empties it.
    fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage")->RefreshAPList(nullptr);
    QVERIFY(fixture->surveyRows() > 0);
    fixture->mainController().OnTimer();
    QCOMPARE(fixture->surveyRows(), 0);
    QCOMPARE(G_bDeviceExist, NO);

    fixture->card().plugIn();
    fixture->mainController().OnTimer();
    QCOMPARE(G_bDeviceExist, YES);
    // The journal was cleared after the pull, so the one sequence counted here is that of the
    // returned card, not the first start-up.
    QCOMPARE(fixture->sequences(), std::size_t{1});
    QVERIFY(fixture->surveyRows() > 0);
    fixture->mainController().OnTimer();
    fixture->mainController().OnTimer();
    QCOMPARE(fixture->sequences(), std::size_t{1});
    // The two extra ticks have gone back to the plain status question, which shows that the
    // start-up was not begun again.
    QCOMPARE(fixture->oids().back(), OID_GEN_MEDIA_CONNECT_STATUS);
    QCOMPARE(toolkit::PaneTimer::runningCount(), 3);  // the survey timer was restarted, not doubled
}

// An EEPROM error stops the card from being brought up, but not the pane: it alerts once, keeps
// watching and finishes the rest of its start-up.
void PaneEndToEndTest::eepromErrorAlertsAndTheStartUpGoesOn() {
    // Set before waking, since the start-up is what detects the error.
    fixture->card().setEepromError(true);
    std::size_t requestsDuringAlert = 0;
    // Runs while the alert is up. Ticking both timers here imitates them coming due behind an open
    // alert, and the difference in journal length shows whether either asked the card anything.
    fixture->responder().onAlert = [this, &requestsDuringAlert](const seams::AlertText&) {
        const std::size_t before = fixture->card().journal().size();
        fixture->mainController().watchTimer().tick();
        fixture->linkPage().refreshTimer().tick();
        requestsDuringAlert = fixture->card().journal().size() - before;
    };

    fixture->pane().awakeContents();

    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message, std::string("EEPRON error!!"));
    QCOMPARE(fixture->responder().alerts[0].informative,
             std::string("EEPROM Version error. Please update EEPROM contents."));
    QCOMPARE(requestsDuringAlert, std::size_t{0});  // the timers kept still
    QCOMPARE(fixture->sequences(), std::size_t{0}); // the card was refused...
    QCOMPARE(G_bDeviceExist, YES);                  // ...and the pane goes on watching it
    QVERIFY(fixture->mainController().watchTimer().isRunning());
    // The rest of the sequence ran to its last step.
    auto* survey = fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    // Starting the survey's timer comes at the end of the start-up, so a running timer shows that
    // the steps after the alert were not skipped.
    QVERIFY(survey != nullptr && survey->siteSurveyTimer().isRunning());
}

void PaneEndToEndTest::aTickDuringThePhyCheckSendsNothing() {
    fixture->pane().awakeContents();
    fixture->card().clearJournal();
    fixture->logLines.clear();
    // Set by hand in place of an open dialog. The tick handler reads this flag after writing its
    // entry line and returns before it writes the tick line or asks the card.
    G_bDialogRunning = YES;
    fixture->mainController().watchTimer().tick();
    QVERIFY(fixture->card().journal().empty());
    QCOMPARE(fixture->logLines,
             PaneFixture::debugOnly({"#### Tevaro7100Controller - OnTimer ####\n"})); // and no tick line
}

void PaneEndToEndTest::linkPageShowsWhyThereIsNoLink_data() {
    // Column names and types must match the QFETCH lines of the test; a mismatch is only noticed
    // at run time.
    QTest::addColumn<bool>("hardwareRadio");
    QTest::addColumn<bool>("radioFlag");
    QTest::addColumn<QString>("linkState");
    QTest::newRow("radio on") << true << true << QStringLiteral("Disconnected");
    QTest::newRow("switched off in hardware") << false << true << QStringLiteral("Radio OFF");
    // The hardware switch and the user's setting are separate, and either one being off is enough
    // for "Radio OFF".
    QTest::newRow("switched off by the user") << true << false << QStringLiteral("Radio OFF");
}

void PaneEndToEndTest::linkPageShowsWhyThereIsNoLink() {
    QFETCH(bool, hardwareRadio);
    QFETCH(bool, radioFlag);
    QFETCH(QString, linkState);
    fixture->pane().awakeContents();
    // Changed after the start-up, so the scan ran with the radio on and the survey list has rows
    // for the last check to see removed.
    fixture->card().setHardwareRadio(hardwareRadio);
    G_bRadio = radioFlag ? YES : NO;
    fixture->logLines.clear();
    fixture->linkPage().refreshTimer().tick();
    // Only the entry line is expected: without a connection the refresh returns before its ending
    // line.
    QCOMPARE(fixture->framedLines("LinkStatusPageController"),
             PaneFixture::debugOnly({"#### LinkStatusPageController - OnTimer ####\n"}));

    QCOMPARE(fixture->linkText("LinkState"), linkState);
    // This field speaks only when the card is missing. The card is present in all three rows, so
    // it stays empty while the network fields say "None".
    QCOMPARE(fixture->linkText("AttachedState"), QString());
    QCOMPARE(fixture->linkText("NetworkName"), QStringLiteral("None"));
    QCOMPARE(fixture->linkText("NetworkType"), QStringLiteral("None"));
    QCOMPARE(fixture->linkText("Channel"), QStringLiteral("None"));
    QCOMPARE(fixture->linkText("BSSID"), QStringLiteral("None"));
    QCOMPARE(fixture->signal(), 0);
    // With the radio switched off by the user the watch empties the survey list.
    if (!radioFlag) {
        // The rows are still there after the link page's refresh, because emptying the survey is
        // the watch's work and not the page's.
        QVERIFY(fixture->surveyRows() > 0);
        fixture->mainController().OnTimer();
        QCOMPARE(fixture->surveyRows(), 0);
    }
}

void PaneEndToEndTest::linkPageShowsTheConnectedNetwork_data() {
    QTest::addColumn<QByteArray>("bssid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bssidText");
    QTest::addColumn<QString>("channel");
    auto row = [](const char* tag, const std::array<UCHAR, 6>& mac, const char* name, const char* kind,
                  const char* bssidText, const char* channel) {
        // The length is given because the address contains zero bytes. Read as a C string,
        // 02-00-5E-00-00-06 would end after its first byte.
        QTest::newRow(tag) << QByteArray(reinterpret_cast<const char*>(mac.data()), 6)
                           << QString::fromLatin1(name) << QString::fromLatin1(kind)
                           << QString::fromLatin1(bssidText) << QString::fromLatin1(channel);
    };
    row("channel 6", kHome6, "Home6", "Access Point", "02-00-5E-00-00-06", "6 (2.437 GHz)");
    // Channel 14 stands apart from the 5 MHz steps of the others. Channel 6 is 2407 + 5 × 6 = 2437
    // MHz, but the same sum for 14 gives 2477 instead of 2484, so a formula alone would fail this
    // row.
    row("channel 14", kFar14, "Far14", "Access Point", "02-00-5E-00-00-0E", "14 (2.484 GHz)");
    // Two networks share this name. The BSSID shown is that of the joined one, while the kind is
    // taken from the first entry with the name in the scan list, hence "Peer-to-Peer".
    row("same name twice: the first listed wins", kTwinAccessPoint, "Twin", "Peer-to-Peer",
        "02-00-5E-00-00-22", "4 (2.427 GHz)");
}

void PaneEndToEndTest::linkPageShowsTheConnectedNetwork() {
    QFETCH(QByteArray, bssid);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, bssidText);
    QFETCH(QString, channel);
    fixture->pane().awakeContents();
    // Checked before copying, because copy_n reads six bytes whatever the array holds.
    QCOMPARE(bssid.size(), qsizetype{6});
    std::array<UCHAR, 6> mac{};
    std::copy_n(bssid.begin(), mac.size(), mac.begin());
    fixture->join(mac);
    // Separates a join that failed on the card from a page that shows the wrong thing.
    QVERIFY(fixture->card().associated());

    fixture->logLines.clear();
    fixture->linkPage().refreshTimer().tick();
    // The ending line appears only when the refresh got past the connection check and filled in
    // the network fields.
    QCOMPARE(fixture->framedLines("LinkStatusPageController"),
             PaneFixture::debugOnly({"#### LinkStatusPageController - OnTimer ####\n",
                                     "#### LinkStatusPageController - OnTimer - ending ####\n"}));

    QCOMPARE(fixture->linkText("LinkState"), QStringLiteral("Connected"));
    QCOMPARE(fixture->linkText("AttachedState"), QString());
    QCOMPARE(fixture->linkText("NetworkName"), name);
    QCOMPARE(fixture->linkText("NetworkType"), kind);
    QCOMPARE(fixture->linkText("BSSID"), bssidText);
    QCOMPARE(fixture->linkText("Channel"), channel);
    QVERIFY(fixture->signal() > 0);
}

// Joins a 5 GHz network whose frequency the link page's channel table lacks. The page must report
// it through an assertion and still fill in every field, at each refresh.
void PaneEndToEndTest::aFrequencyOutsideTheTableIsReportedAndTheRefreshGoesOn() {
    std::vector<seams::AssertionFailure> reports;
    // Collects the assertion failures so the test can count them and read their text.
    seams::setAssertionObserverForTests(
        [&reports](const seams::AssertionFailure& f) { reports.push_back(f); });
    fixture->card().setSupports5GHz(true);
    fixture->pane().awakeContents();
    fixture->join(kHome6);
    fixture->linkPage().OnTimer();
    // A channel the table does contain comes first, so that the text checked later must have
    // replaced this one.
    QCOMPARE(fixture->linkText("Channel"), QStringLiteral("6 (2.437 GHz)"));

    // The card's 5 GHz support is not enough by itself: the mode is switched to include that band
    // before channel 165 is joined.
    fixture->setPhyMode(PHY_11ABG_MIXED);
    fixture->join(kCh165);
    QVERIFY(fixture->card().associated());
    fixture->logLines.clear();
    fixture->linkPage().OnTimer();
    fixture->linkPage().OnTimer(); // and again at the next tick
    seams::setAssertionObserverForTests({});
    // Reported at every refresh, and every refresh reaches its ending.
    QCOMPARE(fixture->framedLines("LinkStatusPageController"),
             PaneFixture::debugOnly({"#### LinkStatusPageController - OnTimer ####\n",
                                     "#### LinkStatusPageController - OnTimer - ending ####\n",
                                     "#### LinkStatusPageController - OnTimer ####\n",
                                     "#### LinkStatusPageController - OnTimer - ending ####\n"}));

    // One report for each of the two refreshes; a first failure does not silence the next.
    QCOMPARE(reports.size(), std::size_t{2});
    QCOMPARE(reports[0].description, std::string("Invalid parameter not satisfying: FALSE"));
    // The page follows the new network; the channel is its frequency alone.
    QCOMPARE(fixture->linkText("NetworkName"), QStringLiteral("Ch165Net"));
    // Known channels read "number (frequency)". Here the number is dropped and only the frequency
    // is left: 5000 + 5 × 165 = 5825 MHz, shown as 5.825 GHz.
    QCOMPARE(fixture->linkText("Channel"), QStringLiteral("5.825 GHz"));
    QCOMPARE(fixture->linkText("BSSID"), QStringLiteral("02-00-5E-00-00-A5"));
    QCOMPARE(fixture->linkText("NetworkType"), QStringLiteral("Access Point"));
    QCOMPARE(fixture->linkText("LinkState"), QStringLiteral("Connected"));
    QVERIFY(fixture->signal() > 0);
}

// The network's name comes from the card, but its kind is looked up in the pane's own scan list,
// which can be older.
void PaneEndToEndTest::aNetworkMissingFromTheScanListHasNoKind() {
    fixture->pane().awakeContents();
    auto environment = panetest::testEnvironment();
    // A copy of the first network with a new name and address, so it differs from a known one in
    // nothing else.
    environment.networks.push_back(environment.networks.front());
    environment.networks.back().ssid = {'N', 'e', 'w'};
    environment.networks.back().bssid = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x99};
    fixture->card().loadEnvironment(environment); // heard by the card, not yet in the pane's list
    fixture->join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x99});
    fixture->linkPage().OnTimer();
    QCOMPARE(fixture->linkText("NetworkName"), QStringLiteral("New"));
    // Empty, not "None": that word is for a card without a connection.
    QCOMPARE(fixture->linkText("NetworkType"), QString());
}

void PaneEndToEndTest::drawerOpensAndClosesWhenAsked() {
    // The window must be shown first, as a child widget counts as visible only when its window is.
    fixture->pane().show();
    fixture->pane().awakeContents();
    auto* drawer = fixture->pane().contents().find<NSDrawerController>("NSDrawerController");
    auto* button = fixture->pane().findChild<QPushButton*>(QStringLiteral("DrawerToggle"));
    QVERIFY(drawer != nullptr && button != nullptr);
    QVERIFY(!drawer->isOpen()); // a drawer starts closed

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(drawer->isOpen());
    QVERIFY(fixture->pane().findChild<QWidget*>(QStringLiteral("NSdrawer"))->isVisible());
    // Called directly in place of a window update, which closes an open drawer.
    drawer->windowDidUpdate();
    QVERIFY(!drawer->isOpen());
    QCOMPARE(drawer->trailingOffset(), 320.0);
}

// Opens the drawer in two situations, with free screen space beside the window and without, and
// requires the survey's columns to keep their widths in both.
void PaneEndToEndTest::drawerNeverSqueezesTheSurvey() {
    Tevaro7100PreferencePane& pane = fixture->pane();
    pane.show();
    pane.awakeContents();
    auto* drawer = pane.contents().find<NSDrawerController>("NSDrawerController");
    auto* button = pane.findChild<QPushButton*>(QStringLiteral("DrawerToggle"));
    auto* list = pane.findChild<QTableView*>(QStringLiteral("ApList"));
    QVERIFY(drawer != nullptr && button != nullptr && list != nullptr);
    // Looks for the page that holds the list instead of relying on a page number. The page has to
    // be current, since a hidden one is not laid out and its widths would mean nothing.
    for (int tab = 0; tab < pane.tabView().count(); ++tab) {
        if (pane.tabView().widget(tab)->isAncestorOf(list)) {
            pane.tabView().setCurrentIndex(tab);
        }
    }
    // Pending layout work is finished first, then all column widths are returned with the
    // viewport's width at the end, so one comparison covers the whole list.
    const auto widths = [list] {
        QApplication::processEvents();
        QList<int> out;
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            out << list->columnWidth(column);
        }
        return out << list->viewport()->width();
    };
    const QRect screen = pane.screen()->availableGeometry();
    QVERIFY(list->isVisible());

    // Room on the screen: the window grows by the drawer and shrinks back.
    pane.setGeometry(screen.left() + 20, screen.top() + 40, std::max(screen.width() - 420, pane.minimumWidth()), 480);
    // The window starts 20 pixels from the left and is 420 narrower than the screen, which leaves
    // 400 on its right. On a screen 1920 wide it spans 20 to 1520. A larger minimum width would
    // leave less.
    const QList<int> before = widths();
    const int width = pane.width();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(drawer->isOpen());
    QVERIFY(!drawer->overlays());
    QCOMPARE(widths(), before);
    QVERIFY(pane.width() > width);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!drawer->isOpen());
    // Compared exactly, so opening and closing the drawer repeatedly cannot make the window creep
    // wider or narrower.
    QCOMPARE(pane.width(), width);
    QCOMPARE(widths(), before);

    // No room: the drawer lies over the window's right edge; the page keeps its layout.
    pane.setGeometry(screen.left(), screen.top() + 40, screen.width(), 480);
    // Measured again, because the window now fills the screen's width and the earlier widths no
    // longer apply.
    const QList<int> wide = widths();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(drawer->isOpen());
    QVERIFY(drawer->overlays());
    QCOMPARE(pane.width(), screen.width());
    QCOMPARE(widths(), wide);
    auto* dock = pane.findChild<QDockWidget*>(QStringLiteral("NSdrawer"));
    QVERIFY(dock->isVisible());
    // While it overlays, the drawer is a floating window, so both rectangles are in screen
    // coordinates and can be compared directly.
    QVERIFY(pane.geometry().contains(dock->geometry().center()));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!drawer->isOpen());
    // Closing must also dock the drawer again; left floating, it would not start the next opening
    // from its normal place.
    QVERIFY(!dock->isFloating());
    QCOMPARE(widths(), wide);
}

void PaneEndToEndTest::controlWClosesAndControlQQuitsWithTheProjectsIcon() {
    installApplicationIcon();
    const QIcon icon = applicationIcon();
    QVERIFY2(!icon.isNull(), "the icon comes from the program itself");
    // An icon can be non-null and still have no image to draw, so a real pixmap is asked for as
    // well.
    QVERIFY(!icon.pixmap(32, 32).isNull());
    Tevaro7100PreferencePane& pane = fixture->pane();
    pane.show();
    pane.awakeContents();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // Windows, dialogs and alerts take the application's icon unless they set their own.
    QCOMPARE(pane.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    for (auto* dialog : pane.findChildren<QDialog*>()) {
        QCOMPARE(dialog->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    // Shortcuts are matched against the active window, so it is activated before each key press.
    pane.activateWindow();
    QTest::keyClick(&pane, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!pane.isVisible());
    // Control-W has hidden the window, so it is shown again; otherwise the check after Control-Q
    // would pass without the key doing anything.
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.activateWindow();
    QTest::keyClick(&pane, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!pane.isVisible());
}

// Supplies main() with a QApplication. The moc file included after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PaneEndToEndTest)
#include "PaneEndToEndTest.moc"
