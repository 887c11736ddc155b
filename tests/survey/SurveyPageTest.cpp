// The survey page as a person uses it: the rows of the list, sorting, the
// buttons, the scan button, the survey timer and its probe, and the ways a
// connection attempt ends without a request.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "SurveyPane.h"
#include "records/ByteCursor.h"
#include "records/NetworkText.h"
#include "records/Oids.h"
#include "joining/ProfileData.h"
#include "platform/log/Log.h"
#include "platform/toolkit/PaneTimer.h"
#include "state/SharedState.h"

using namespace surveytest;

namespace {

// A button that cannot be found counts as not enabled, so a wrong name gives false instead of a
// crash.
bool enabled(SurveyPane& pane, const char* name) {
    auto* button = pane.view().findChild<QAbstractButton*>(QLatin1String(name));
    return button != nullptr && button->isEnabled();
}

// The scan list as the driver would hand it out, without the network `bssidLast`.
void dropFromList(std::uint8_t bssidLast) {
    const auto list = G_pBssidList.bytes();
    // The first four bytes are kept free for the entry count, which is known only after the loop.
    std::vector<std::byte> kept(4);
    ULONG count = 0;
    BssidListCursor cursor(list);
    while (auto entry = cursor.next()) {
        // Compares the last byte of the address alone, which is enough as long as the test
        // networks differ in it.
        if (entry->fixed.MacAddress[5] != bssidLast) {
            kept.insert(kept.end(), entry->bytes.begin(), entry->bytes.end());
            ++count;
        }
    }
    std::memcpy(kept.data(), &count, 4);
    // `kept` is complete before the list is renewed, so nothing is read from the list while it is
    // being replaced. The new contents cannot be longer than the old, since entries are only left
    // out.
    auto target = G_pBssidList.renew();
    std::copy(kept.begin(), kept.end(), target.begin());
}

// Where the network named `ssid` is in the scan list, counting from 0; the
// table's rows may be sorted otherwise.
int listIndexOf(std::string_view ssid) {
    BssidListCursor cursor(G_pBssidList.bytes());
    // The cursor is advanced in the loop's condition, and the loop ends when it yields no further
    // entry. The index therefore counts entries in the driver's order, as the "Search found" line
    // does.
    for (int index = 0; auto entry = cursor.next(); ++index) {
        if (SsidBytes(entry->fixed.Ssid) == ssid) {
            return index;
        }
    }
    return -1;
}

// The page's own framed lines as they are written, without the per-row lines of
// a rebuild (checked with the rows themselves).
class PageLines final {
public:
    // The sink holds `this`, so the object must stay where it is; that is why copying is deleted.
    // Lines pile up until take() hands them over.
    PageLines() {
        qwlog::setSinkForTests([this](std::string_view line) {
            // Each frame mark with its space is five characters long, so substr(5) below starts at
            // the controller's name.
            const bool framed = line.starts_with("#### ") || line.starts_with("**** ") || line.starts_with("!!!! ");
            if (framed && line.substr(5).starts_with("SiteSurveyPageController - ") &&
                line.find("RefreshAPList -->") == std::string_view::npos) {
                // Stored as a string of its own, because a string_view does not own its text.
                lines_.emplace_back(line);
            }
        });
    }
    // Removes the sink before lines_ is destroyed, so no later line is written into a dead vector.
    ~PageLines() { qwlog::setSinkForTests({}); }
    PageLines(const PageLines&) = delete;
    PageLines& operator=(const PageLines&) = delete;

    // The lines since the last take.
    std::vector<std::string> take() { return std::exchange(lines_, {}); }

private:
    std::vector<std::string> lines_;
};

// An expected series: entry and information lines count only with the debug
// switch; lines marked always are written whatever it says.
struct Expected {
    std::vector<std::string> lines;
    // Adds the lines only when the build has the debug switch on, so one expected series serves
    // both builds. The texts are copied into strings, so a pointer from c_str() has to last only
    // for the call.
    Expected& debug(std::initializer_list<const char*> debugLines) {
        if constexpr (qwlog::kDebugSwitch) {
            lines.insert(lines.end(), debugLines.begin(), debugLines.end());
        }
        return *this;
    }
    Expected& always(const char* line) {
        lines.emplace_back(line);
        return *this;
    }
};

}  // namespace

// Each test works on a SurveyPane of its own and mostly calls the page's handlers directly. What
// was sent to the adapter is read from the pane's journal, and what the user was shown from the
// responder. Dialog handlers must be registered before the call that opens the dialog, because the
// call returns only after the dialog is done.
class SurveyPageTest final : public QObject {
    Q_OBJECT
private slots:
    void rowsShowEveryNetworkInScanOrder();
    void sortedTableStillJoinsTheSelectedNetwork();
    void signalSortsAsANumber();
    void scanButtonFetchesScansAndRedraws();
    void selectingARowEnablesConnect();
    void controlButtonCodesSetTheirButtons();
    void timerRestartKeepsOneProbePerTick();
    void probeWhileNotAssociatedSendsOneQuery();
    void probeFindsTheJoinedAccessPointOrRescans();
    void noSelectionShowsTheAlert();
    void rowOfAnOlderListCountsAsNoSelection();
    void cancelInEitherDialogQueuesNothingAndKeepsValues();
    void validationAlertKeepsTheDialogOpenWithTheEntries();
    void overlongHiddenNameIsRefusedAndTheDialogStaysOpen();
    void hiddenNameIsKeptForTheNextAttempt();
    void partialTasksAreAppliedInInsertionOrder();
    void everyActionWritesItsFramedLines();
    void addToProfileHandsOverTheSelectedEntry();
};

// Row 0 is the one row checked by position. The others are found by name or address, because their
// place depends on the sort order in force.
void SurveyPageTest::rowsShowEveryNetworkInScanOrder() {
    SurveyPane pane;
    pane.bringUp();
    QCOMPARE(pane.rowCount(), static_cast<int>(G_pBssidList.numberOfItems()));
    QCOMPARE(pane.rowCount(), 17);
    QCOMPARE(pane.cell(0, "SSID"), QStringLiteral("CafeOpen"));
    QCOMPARE(pane.cell(0, "BSSID"), QStringLiteral("02-00-5E-10-00-01"));
    QCOMPARE(pane.cell(0, "Channel"), QStringLiteral("1"));
    // The texts are compared exactly as the page shows them, spelling included.
    QCOMPARE(pane.cell(0, "Authentication"), QStringLiteral("Unknow"));
    QCOMPARE(pane.cell(0, "Encryption"), QStringLiteral("Not Use"));
    QCOMPARE(pane.cell(0, "NetworkType"), QStringLiteral("Infrastructure"));

    const int aes = pane.rowOf("SSID", "LabWPA-AES");
    QCOMPARE(pane.cell(aes, "Encryption"), QStringLiteral("AES-CCMP"));
    QCOMPARE(pane.cell(aes, "Authentication"), QStringLiteral("WPA-PSK"));
    QCOMPARE(pane.cell(pane.rowOf("SSID", "SecureAdhoc"), "Authentication"), QStringLiteral("WPA-NONE"));
    QCOMPARE(pane.cell(pane.rowOf("SSID", "SecureAdhoc"), "NetworkType"), QStringLiteral("Ad Hoc"));
    const int rsn = pane.rowOf("SSID", "ModernRSN");  // WPA2 only: read from its RSN element
    QCOMPARE(pane.cell(rsn, "Authentication"), QStringLiteral("WPA2-PSK"));
    QCOMPARE(pane.cell(rsn, "Encryption"), QStringLiteral("AES-CCMP"));
    const int corp2 = pane.rowOf("SSID", "CorpWPA2");
    QCOMPARE(pane.cell(corp2, "Authentication"), QStringLiteral("WPA2-802.1X"));
    QCOMPARE(pane.cell(corp2, "Encryption"), QStringLiteral("AES-CCMP"));
    const int mixed = pane.rowOf("SSID", "MixedWPA");  // a WPA element keeps the WPA reading
    QCOMPARE(pane.cell(mixed, "Authentication"), QStringLiteral("WPA-PSK"));
    QCOMPARE(pane.cell(mixed, "Encryption"), QStringLiteral("TKIP"));
    QCOMPARE(pane.cell(pane.rowOf("SSID", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), "Channel"), QStringLiteral("5"));
    QCOMPARE(pane.cell(pane.rowOf("SSID", "Ch165Net"), "Channel"), QStringLiteral("165"));
    // Filling the table must not select anything, since a selected row is what enables Connect.
    QVERIFY(!pane.apList().selectionModel()->hasSelection());
}

// Once the table is sorted, a row number no longer equals the place in the scan list. The page has
// to translate the one into the other, or it would join whichever network stands at the same
// number.
void SurveyPageTest::sortedTableStillJoinsTheSelectedNetwork() {
    SurveyPane pane;
    pane.bringUp();
    pane.apList().sortByColumn(0, Qt::DescendingOrder);
    // Checks that the sort moved the network away from the top row; left there, the test could not
    // tell a translated row from an untranslated one.
    QVERIFY(pane.rowOf("SSID", "CafeOpen") != 0);
    QVERIFY(pane.select("CafeOpen"));
    pane.survey.OnConnect();
    // The number counts from 1 in the scan list, so 1 is its first entry, wherever the table shows
    // it.
    QCOMPARE(pane.survey.currentSelectedItem(), 1);
    QVERIFY(!pane.journal().empty());
    const auto& last = pane.journal().back();
    QCOMPARE(last.oid(), OID_802_11_BSSID);
    // The request must carry the address ending in 01, which belongs to CafeOpen.
    QCOMPARE(std::to_integer<int>(last.input[5]), 0x01);

    // Rebuilding keeps the order the user chose and leaves nothing selected.
    pane.survey.RefreshAPList(nullptr);
    QVERIFY(pane.rowOf("SSID", "CafeOpen") != 0);
    QVERIFY(!pane.apList().selectionModel()->hasSelection());
}

void SurveyPageTest::signalSortsAsANumber() {
    SurveyPane pane;
    pane.bringUp();
    pane.apList().sortByColumn(2, Qt::DescendingOrder);
    for (int r = 1; r < pane.rowCount(); ++r) {
        // Compared as numbers. Sorted as text, a descending column would put "9" above "48", and 9
        // >= 48 would fail here.
        QVERIFY(pane.cell(r - 1, "Signal").toInt() >= pane.cell(r, "Signal").toInt());
    }
}

void SurveyPageTest::scanButtonFetchesScansAndRedraws() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    // Cleared first, so that YES further down can come only from the scan.
    G_bRescan = NO;
    auto* scan = pane.view().findChild<QAbstractButton*>("StartScan");
    QTest::mouseClick(scan, Qt::LeftButton);

    std::vector<ULONG> oids = pane.oids();
    // One request for the list, at least one for a further entry and one to start the scan. The
    // check also keeps the range below valid, as it leaves out the first and the last request.
    QVERIFY(oids.size() >= 3);
    QCOMPARE(oids.front(), OID_802_11_BSSID_LIST);
    QCOMPARE(oids.back(), OID_802_11_BSSID_LIST_SCAN);
    QVERIFY(std::all_of(oids.begin() + 1, oids.end() - 1, [](ULONG oid) { return oid == OID_PRIV_BSSID_LIST_NEXT; }));
    // Exactly one wait of three seconds, read from the responder's record.
    QCOMPARE(pane.responder.waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
    QCOMPARE(G_bRescan, YES);
    QCOMPARE(pane.rowCount(), 17);
    QVERIFY(!pane.apList().selectionModel()->hasSelection());
    QVERIFY(enabled(pane, "StartScan"));
    // The redraw drops the selection, so the buttons that act on a network must go off although
    // one was selected before the click.
    for (const char* off : {"Connect", "AddToProfile", "Cancel", "Apply"}) {
        QVERIFY2(!enabled(pane, off), off);
    }
    // The task behind the button must be used up; a leftover would run with the next DoTask.
    QVERIFY(TaskQueue::isEmpty());
}

void SurveyPageTest::selectingARowEnablesConnect() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(!enabled(pane, "Connect"));
    QVERIFY(pane.select("HomeWEP64"));
    QVERIFY(enabled(pane, "Connect"));
    QVERIFY(enabled(pane, "AddToProfile"));
    // Selecting a network does not concern Apply, which stays off.
    QVERIFY(!enabled(pane, "Apply"));
}

// Each code is applied to a known starting state, and all five buttons are read back afterwards.
void SurveyPageTest::controlButtonCodesSetTheirButtons() {
    SurveyPane pane;
    const std::array<const char*, 5> buttons = {"AddToProfile", "StartScan", "Connect", "Cancel", "Apply"};
    auto setAll = [&](bool on) {
        for (const char* name : buttons) {
            pane.view().findChild<QAbstractButton*>(QLatin1String(name))->setEnabled(on);
        }
    };
    auto states = [&] {
        std::vector<bool> out;
        for (const char* name : buttons) {
            out.push_back(enabled(pane, name));
        }
        return out;
    };
    // `startEnabled` is the state of all buttons before the call. Code 1 starts with them on, so
    // it has something to turn off; codes 2 and 3 start with them off, so the buttons they turn on
    // stand out. Codes 0 and 4 must end as they began.
    struct Case {
        int code;
        bool startEnabled;
        std::vector<bool> after;  // in the order of `buttons`
    };
    const Case cases[] = {
        {1, true, {false, false, false, false, false}},
        {2, false, {false, true, false, false, false}},
        {3, false, {true, false, true, false, false}},
        {0, true, {true, true, true, true, true}},
        {4, false, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        setAll(c.startEnabled);
        pane.survey.ControlButton(c.code);
        // All five are compared at once, so a button that changes unasked fails the case too.
        QVERIFY2(states() == c.after, qPrintable(QStringLiteral("code %1").arg(c.code)));
    }
}

void SurveyPageTest::timerRestartKeepsOneProbePerTick() {
    SurveyPane pane;
    pane.bringUp();
    // Taken as a difference, because other timers may be running already.
    const int before = toolkit::PaneTimer::runningCount();
    pane.survey.StartSiteSurveyTimer();
    pane.survey.StartSiteSurveyTimer();
    QVERIFY(pane.survey.siteSurveyTimer().isRunning());
    QCOMPARE(pane.survey.siteSurveyTimer().interval(), std::chrono::milliseconds(2000));
    QCOMPARE(toolkit::PaneTimer::runningCount(), before + 1);  // replaced, not doubled
    // Fired by hand, so the test need not wait out the two-second interval. No network is joined,
    // so the probe consists of the single status query.
    pane.survey.siteSurveyTimer().tick();
    QCOMPARE(pane.oids(), std::vector<ULONG>{OID_GEN_MEDIA_CONNECT_STATUS});
    pane.survey.StopSiteSurveyTimer();
    QVERIFY(!pane.survey.siteSurveyTimer().isRunning());
    // Stopping once must be enough after two starts; a timer left behind would keep the count one
    // too high.
    QCOMPARE(toolkit::PaneTimer::runningCount(), before);

    G_bDeviceExist = NO;  // no adapter: the tick asks nothing
    pane.card.clearJournal();
    // The handler is called directly, since the timer is stopped by now. It has to look at the
    // device flag before it sends anything.
    pane.survey.OnTimer();
    QVERIFY(pane.journal().empty());
}

void SurveyPageTest::probeWhileNotAssociatedSendsOneQuery() {
    SurveyPane pane;
    pane.bringUp();
    // Empties the table, so the 17 rows found below must come from the probe's redraw.
    pane.survey.ClearAPList();
    G_bRescan = YES;  // as the page's creation leaves it: the first probe redraws
    pane.survey.OnTimer();
    QCOMPARE(pane.oids(), std::vector<ULONG>{OID_GEN_MEDIA_CONNECT_STATUS});
    QCOMPARE(pane.rowCount(), 17);
    // The probe takes the request back once it has redrawn; otherwise each tick would rebuild the
    // table and drop the user's selection.
    QCOMPARE(G_bRescan, NO);
}

// While associated, the probe asks for the joined address and looks it up in the scan list. The
// first half has the address in the list, the second has it removed.
void SurveyPageTest::probeFindsTheJoinedAccessPointOrRescans() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    pane.survey.OnConnect();
    QVERIFY(pane.card.associated());

    std::vector<std::string> lines;
    // Takes every line and not just the page's framed ones. The lambda refers to `lines`, so the
    // sink is removed at the end of the test, before the vector goes out of scope.
    qwlog::setSinkForTests([&lines](std::string_view line) { lines.emplace_back(line); });
    pane.card.clearJournal();
    pane.survey.OnTimer();
    // Two queries and no fetch of the list: the address was found, so nothing needs refreshing.
    // The logged 0 is the place of CafeOpen in the scan list, counted from 0.
    QCOMPARE(pane.oids(), (std::vector<ULONG>{OID_GEN_MEDIA_CONNECT_STATUS, OID_802_11_BSSID}));
    QCOMPARE(G_bRescan, NO);
    QVERIFY(std::find(lines.begin(), lines.end(),
                      "#### SiteSurveyPageController - ProbeConnectStatus - Search found = 0 ####\n") != lines.end());

    // The access point drops out of the list: the probe fetches, scans and redraws.
    dropFromList(0x01);
    pane.card.clearJournal();
    lines.clear();
    pane.survey.OnTimer();
    const auto oids = pane.oids();
    QCOMPARE(oids[0], OID_GEN_MEDIA_CONNECT_STATUS);
    QCOMPARE(oids[1], OID_802_11_BSSID);
    QCOMPARE(oids[2], OID_802_11_BSSID_LIST);
    QCOMPARE(oids.back(), OID_802_11_BSSID_LIST_SCAN);
    // The fresh scan asks for a redraw, and the last log line reports the same flag together with
    // task type 1, the scan.
    QCOMPARE(G_bRescan, YES);
    QCOMPARE(lines.back(),
             std::string("#### SiteSurveyPageController - ProbeConnectStatus - G_bRescan = 1 & taskType = 1 ####\n"));
    qwlog::setSinkForTests({});
}

void SurveyPageTest::noSelectionShowsTheAlert() {
    SurveyPane pane;
    pane.bringUp();
    // Called directly, because the Connect button is disabled while nothing is selected and a
    // click would have no effect.
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    QCOMPARE(pane.responder.alerts[0].message, std::string("No seleted item"));
    QCOMPARE(pane.responder.alerts[0].informative, std::string("Please select an item to connect to."));
    QVERIFY(pane.journal().empty());
    // The attempt must end before any dialog opens.
    QVERIFY(pane.responder.sheetTitles.empty());
}

void SurveyPageTest::rowOfAnOlderListCountsAsNoSelection() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("MixedWPA"));  // the last entry of the list
    // With an empty environment the new list has no entry at the place the selected row still
    // refers to. That place must be checked against the present list before it is read.
    pane.card.loadEnvironment(emu::loadEnvironment(emu::environmentsDir() / "empty.json"));
    pane.adapter.QueryBssidList();  // the list is replaced, the rows are not rebuilt yet
    // The query has written to the journal itself, so it is cleared to leave only what OnConnect
    // sends.
    pane.card.clearJournal();
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    QCOMPARE(pane.responder.alerts[0].message, std::string("No seleted item"));
    QVERIFY(pane.journal().empty());
    // The WPA question goes through the same selection and must answer 0 instead of reading an
    // entry that is gone.
    QCOMPARE(pane.survey.IsItemWPA(), 0u);
}

// One attempt is confirmed first, so the page holds settings that differ from the defaults. Two
// cancelled attempts follow, one in each dialog, and must leave those settings as they were.
void SurveyPageTest::cancelInEitherDialogQueuesNothingAndKeepsValues() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "WPAPreSharedKey", "tkip passphrase");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();
    // A copy and not a reference, so that it keeps the earlier values while the page goes on
    // working.
    const ConnectSettings before = pane.survey.receivedSettings();
    // "tkip passphrase" has 15 characters, the space included.
    QCOMPARE(before.WPAPSKlen, 15);
    pane.card.clearJournal();

    QVERIFY(pane.select("HomeWEP64"));
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
        click(dialog, "WEPSettingCancel");
    });
    pane.survey.OnConnect();

    const int hiddenRow = pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07"));
    pane.apList().selectRow(hiddenRow);
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", "HiddenLab");
        click(dialog, "HiddenSSIDCancel");
    });
    pane.survey.OnConnect();

    // Three dialogs for three attempts: cancelling the name dialog must not lead on to the
    // security dialog.
    QCOMPARE(pane.responder.sheetTitles,
             (std::vector<QString>{"WEPSettingWindow", "WEPSettingWindow", "HiddenSSIDWindow"}));
    QCOMPARE(pane.responder.sheetsLeftOpen, 0);
    QVERIFY(pane.journal().empty());
    // An unused task would be carried out by the next action, long after the user had cancelled.
    QVERIFY(TaskQueue::isEmpty());
    const ConnectSettings& after = pane.survey.receivedSettings();
    QCOMPARE(after.AuthenType, before.AuthenType);
    QCOMPARE(after.WPAPSKlen, before.WPAPSKlen);
    QVERIFY(after.WPAPSK == before.WPAPSK);
    QCOMPARE(after.HiddenSSIDlen, 0);
}

void SurveyPageTest::validationAlertKeepsTheDialogOpenWithTheEntries() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.responder.expectSheet([&pane](QDialog& dialog) {
        // Seven characters, one short of the least that is accepted.
        typeInto(dialog, "WPAPreSharedKey", "seven77");
        click(dialog, "WEPSettingOK");
        // Checked inside the handler, while the dialog is still up. It must stay open with the
        // typed text, so the user can correct the entry instead of starting over.
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(dialog, "WPAPreSharedKey"), QStringLiteral("seven77"));
        QCOMPARE(pane.responder.alerts.size(), std::size_t{1});

        // 65 characters, one more than the longest key form; this case has a message of its own.
        typeInto(dialog, "WPAPreSharedKey", QString(65, QLatin1Char('k')));
        click(dialog, "WEPSettingOK");
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(dialog, "WPAPreSharedKey").size(), 65);
        // Both entries were refused, so Cancel is the way to close the dialog and let OnConnect
        // return.
        click(dialog, "WEPSettingCancel");
    });
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.alerts.size(), std::size_t{2});
    QCOMPARE(pane.responder.alerts[0].message,
             std::string("Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters."));
    QCOMPARE(pane.responder.alerts[1].message,
             std::string("A passphrase has 8 to 63 characters; 64 characters must all be hexadecimal digits"));
    QVERIFY(pane.journal().empty());
    // A refused key must not reach the page's settings, so the length is still 0.
    QCOMPARE(pane.survey.receivedSettings().WPAPSKlen, 0);
}

void SurveyPageTest::overlongHiddenNameIsRefusedAndTheDialogStaysOpen() {
    SurveyPane pane;
    pane.bringUp();
    const int row = pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07"));
    pane.apList().selectRow(row);
    // One more than the 32 bytes an SSID can hold.
    const QString tooLong(33, QLatin1Char('n'));
    pane.responder.expectSheet([&pane, tooLong](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", tooLong);
        click(dialog, "HiddenSSIDOK");
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(dialog, "HiddenSSIDText"), tooLong);
        // One click gives one alert; its text is compared after the dialog has closed.
        QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
        click(dialog, "HiddenSSIDCancel");
    });
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.alerts[0].message,
             std::string("Invalid SSID length. SSID should be 32 characters or fewer."));
    // The name was refused and then cancelled, so the page must not have taken over even a
    // shortened form of it.
    QCOMPARE(pane.survey.receivedSettings().HiddenSSIDlen, 0);
    QVERIFY(pane.journal().empty());
}

void SurveyPageTest::hiddenNameIsKeptForTheNextAttempt() {
    SurveyPane pane;
    pane.bringUp();
    const int row = pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07"));
    pane.apList().selectRow(row);
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", "HiddenLab");
        click(dialog, "HiddenSSIDOK");
    });
    // Confirming the name leads straight to the security dialog. Cancelling there stops the join,
    // yet the name already confirmed is kept.
    pane.responder.expectSheet([](QDialog& dialog) { click(dialog, "WEPSettingCancel"); });
    pane.survey.OnConnect();
    QCOMPARE(pane.survey.receivedSettings().HiddenSSIDlen, 9);

    pane.apList().selectRow(row);
    pane.responder.expectSheet([](QDialog& dialog) {
        // The field is read before it is changed: it must offer the name from the first attempt.
        QCOMPARE(textOf(dialog, "HiddenSSIDText"), QStringLiteral("HiddenLab"));
        typeInto(dialog, "HiddenSSIDText", "OtherName");
        click(dialog, "HiddenSSIDCancel");
    });
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.sheetsLeftOpen, 0);
    // The cancelled name is not handed over: the page keeps the confirmed one.
    const ConnectSettings& kept = pane.survey.receivedSettings();
    // Compared through pointer and length, so the check does not rely on a terminating zero and
    // also notices a wrong length.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(kept.HiddenSSIDtext.data()), kept.HiddenSSIDlen),
             QByteArray("HiddenLab"));
    QVERIFY(pane.journal().empty());
}

// Queues three tasks and runs them with one DoTask. The middle one has no type: it must be taken
// off the queue without sending a request and without holding up the task behind it.
void SurveyPageTest::partialTasksAreAppliedInInsertionOrder() {
    SurveyPane pane;
    pane.bringUp();
    PROFILE_DATA byName;
    // The name counts by its length field, so both are set: 8 for "CafeOpen".
    byName.SSID.SsidLength = 8;
    std::memcpy(byName.SSID.Ssid, "CafeOpen", 8);
    const UCHAR campus[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x0D};
    PROFILE_DATA byAddress;
    std::memcpy(byAddress.BSSID, campus, sizeof(campus));
    for (auto [request, type] :
         {std::pair{byName, TaskTypeJoinBySsid}, std::pair{PROFILE_DATA{}, TaskTypeNone},
          std::pair{byAddress, TaskTypeJoinByBssid}}) {
        ProfileData task = ProfileData::setProfileData(std::move(request));
        // Set on the finished object just before it is queued, since InsertTaskObject takes the
        // task over by move.
        task.setTaskType(type);
        TaskQueue::InsertTaskObject(std::move(task));
    }
    std::vector<std::string> lines;
    // Keeps only the lines that name a task type, which show the order in which the tasks were
    // taken up.
    qwlog::setSinkForTests([&lines](std::string_view line) {
        if (line.find("DoTask - taskType") != std::string_view::npos) {
            lines.emplace_back(line);
        }
    });
    pane.survey.DoTask();
    qwlog::setSinkForTests({});

    QVERIFY(TaskQueue::isEmpty());
    // Two requests for three tasks, as the task of type none has nothing to send.
    QCOMPARE(pane.oids(), (std::vector<ULONG>{OID_802_11_SSID, OID_802_11_BSSID}));
    const auto& j = pane.journal();
    QVERIFY(j[0].isSet && j[1].isSet);
    // An SSID request carries a four-byte length and the whole 32-byte name field, 36 bytes in
    // all, however short the name is.
    QCOMPARE(j[0].input.size(), std::size_t{36});
    QCOMPARE(j[1].input, std::vector<std::byte>(reinterpret_cast<const std::byte*>(campus),
                                                reinterpret_cast<const std::byte*>(campus) + 6));
    QCOMPARE(lines,
             (std::vector<std::string>{"#### SiteSurveyPageController - DoTask - taskType = 3 ####\n",
                                       "#### SiteSurveyPageController - DoTask - taskType = 0 ####\n",
                                       "#### SiteSurveyPageController - DoTask - taskType = 4 ####\n"}));
    QVERIFY(pane.card.associated());
    // Both joins take effect one after the other, so the link ends on the network of the last task
    // and not on CafeOpen.
    QCOMPARE(pane.linkText("NetworkName"), QStringLiteral("Campus"));
}

// Runs the page's actions in turn and compares the lines each one writes. take() empties the log
// every time, so a series holds one step only and an unexpected line shows up in the step that
// caused it.
void SurveyPageTest::everyActionWritesItsFramedLines() {
    // Created before the pane, so that the lines written while the page is being built are caught
    // too.
    PageLines log;
    SurveyPane pane;
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - init ####\n",
                                     "#### SiteSurveyPageController - awakeFromNib ####\n"})
                             .lines);
    pane.bringUp();
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - RefreshAPList ####\n",
                                     "#### SiteSurveyPageController - ClearAPList ####\n"})
                             .lines);

    pane.survey.StartSiteSurveyTimer();
    pane.survey.StopSiteSurveyTimer();
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - StartSiteSurveyTimer ####\n",
                                     "#### SiteSurveyPageController - StopSiteSurveyTimer ####\n"})
                             .lines);

    // Not associated, with the redraw the page's creation asked for.
    pane.survey.OnTimer();
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - OnTimer ####\n",
                                     "#### SiteSurveyPageController - ProbeConnectStatus ####\n",
                                     "#### SiteSurveyPageController - RefreshAPList ####\n",
                                     "#### SiteSurveyPageController - ClearAPList ####\n"})
                             .lines);

    pane.survey.OnStartScan();
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - OnRescan ####\n",
                                     "#### SiteSurveyPageController - DoTask ####\n"})
                             .always("#### SiteSurveyPageController - DoTask - taskType = 1 ####\n")
                             .debug({"#### SiteSurveyPageController - RefreshAPList ####\n",
                                     "#### SiteSurveyPageController - ClearAPList ####\n",
                                     "#### SiteSurveyPageController - DoTask - ending ####\n"})
                             .lines);

    pane.survey.OnConnect();  // nothing selected
    // The attempt stops at the missing selection: neither the WPA question nor DoTask leaves a
    // line.
    QCOMPARE(log.take(), Expected{}.debug({"#### SiteSurveyPageController - OnConnect ####\n"}).lines);

    QVERIFY(pane.select("HomeWEP64"));
    const int found = listIndexOf("HomeWEP64");
    // Must not be the first entry, so that the search further down passes over at least one that
    // does not match.
    QVERIFY(found > 0);
    // The page logs the selection counted from 1, while listIndexOf counts from 0, hence the added
    // one.
    const std::string selected = "**** SiteSurveyPageController - OnConnect --> CurrentSelectedItem = " +
                                 std::to_string(found + 1) + " ****\n";
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - OnConnect ####\n", selected.c_str(),
                                     "#### SiteSurveyPageController - IsItemWPA ####\n",
                                     "#### SiteSurveyPageController - DoTask ####\n"})
                             .always("#### SiteSurveyPageController - DoTask - taskType = 2 ####\n")
                             .debug({"#### SiteSurveyPageController - DoTask - ending ####\n"})
                             .lines);
    QVERIFY(pane.card.associated());

    // Associated with a listed access point: the search lines are always written.
    pane.survey.OnTimer();
    std::vector<std::string> expected =
        Expected{}
            .debug({"#### SiteSurveyPageController - OnTimer ####\n",
                    "#### SiteSurveyPageController - ProbeConnectStatus ####\n"})
            .lines;
    // Each entry looked at writes a starting line, then a stop line if it does not match or the
    // found line if it does. With `found` at 2 that makes start, stop, start, stop, start, found =
    // 2, and no entry after the match is visited.
    for (int i = 0; i <= found; ++i) {
        expected.emplace_back("#### SiteSurveyPageController - ProbeConnectStatus - Starting Search ####\n");
        expected.emplace_back(i < found ? "#### SiteSurveyPageController - ProbeConnectStatus - Stop Search ####\n"
                                        : "#### SiteSurveyPageController - ProbeConnectStatus - Search found = " +
                                              std::to_string(found) + " ####\n");
    }
    QCOMPARE(log.take(), expected);
}

// The page passes the chosen network to the handler and does nothing else with it; the handler
// here just collects what arrives.
void SurveyPageTest::addToProfileHandsOverTheSelectedEntry() {
    SurveyPane pane;
    pane.bringUp();
    std::vector<SurveyedNetwork> handed;
    pane.survey.setAddToProfileHandler([&handed](const SurveyedNetwork& network) { handed.push_back(network); });
    // Started after bringUp, so the log holds only the lines written by OnAddToProfile.
    PageLines log;
    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.survey.OnAddToProfile();
    // The WPA kind is asked of the selected row, as for Connect.
    QCOMPARE(log.take(), Expected{}
                             .debug({"#### SiteSurveyPageController - OnAddProfile ####\n",
                                     "#### SiteSurveyPageController - IsItemWPA ####\n"})
                             .lines);
    // One call for one press; the entry's values are read from it below.
    QCOMPARE(handed.size(), std::size_t{1});
    QCOMPARE(handed[0].ssid, std::string("LabWPA-TKIP"));
    // The number handed over is the place in the scan list, counted from 0, and not the row in the
    // sorted table.
    QCOMPARE(handed[0].entry, listIndexOf("LabWPA-TKIP"));
    // The braces turn the enumerator into an int, because QCOMPARE wants the same type on both
    // sides.
    QCOMPARE(handed[0].authenticationMode, int{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(handed[0].encryptionStatus, int{Ndis802_11Encryption2Enabled});
    QVERIFY(pane.journal().empty());  // nothing is sent
}

QTEST_MAIN(SurveyPageTest)
#include "SurveyPageTest.moc"
