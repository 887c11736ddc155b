// What the pane tells a person without stopping them: the status line's texts
// for scans, joins that succeed or fail, a radio switched off and a card
// pulled out (driven by the in-process card, the join deadline by an injected
// clock), the mark of the associated network in the survey list, switching
// pages from the keyboard, and what the pane remembers between launches.
#include "PaneFixture.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/SiteSurveyController.h"
#include "shell/PaneStatus.h"
#include "shell/Tevaro7100Controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using panetest::PaneFixture;
using namespace std::chrono_literals;

namespace {

// Two networks: Home6 without security settings and Secure with WPA-PSK. The passphrase given here
// is the one the successful join types; the refused join types a different one. Secure has the
// weaker signal, -50 against -40.
emu::Environment securedEnvironment() {
    return emu::parseEnvironment(R"({ "networks": [
        { "ssid": "Home6", "bssid": "02-00-5E-00-00-06", "channel": 6, "signal": -40 },
        { "ssid": "Secure", "bssid": "02-00-5E-00-00-07", "channel": 11, "signal": -50,
          "security": "wpa-psk", "passphrase": "right passphrase",
          "wpa": { "group": "tkip", "pairwise": ["tkip"], "akm": ["psk"] } }
    ] })",
                                 "pane-feedback");
}

// Dereferenced without a check, so the pane's contents must exist. Building a fixture is enough
// for that; waking it is not needed.
QTableView& list(PaneFixture& fixture) {
    return *fixture.pane().findChild<QTableView*>(QStringLiteral("ApList"));
}

// Rows move with the sort order, so tests find a network by its displayed name instead of a fixed
// row. Returns -1 when no row shows it.
int rowShowing(PaneFixture& fixture, const QString& ssid) {
    const QAbstractItemModel& model = *list(fixture).model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, AccessPointTableModel::columnOf("SSID")).data().toString() == ssid) {
            return row;
        }
    }
    return -1;
}

// Joins `ssid` from the survey list with `passphrase` typed into the dialog.
void joinWithKey(PaneFixture& fixture, const QString& ssid, const QString& passphrase) {
    // The answer is registered before OnConnect() because the dialog opens and closes within that
    // call. The handler keeps its own copy of the passphrase.
    fixture.responder().expectSheet([passphrase](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("WPAPreSharedKey"));
        QTest::keyClicks(field, passphrase);
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("WEPSettingOK")), Qt::LeftButton);
    });
    // OnConnect() takes no network; it acts on the row selected in the list.
    list(fixture).selectRow(rowShowing(fixture, ssid));
    fixture.pane().contents().find<SiteSurveyController>("SiteSurveyPage")->OnConnect();
}

}  // namespace

// Unlike a suite with a shared fixture, every test here builds its own as a local, so it can
// choose the environment and settings folder. Status texts change mostly on the link page's
// refresh, which the tests trigger by calling OnTimer().
class PaneFeedbackTest final : public QObject {
    Q_OBJECT

private slots:
    void everyScanWaitSaysSo();
    void aJoinThatSucceedsIsReportedAndMarked();
    void aRefusedPassphraseIsReportedAfterTenSeconds();
    void radioOffAndPulledCardAreSaid();
    void ctrlTabSwitchesPagesWhereverTheFocusIs();
    void sortGeometryAndPageAreRememberedBetweenLaunches();
};

// Reads the status line from inside the scan wait, both at start-up and after the rescan button,
// and checks that the earlier text is restored afterwards.
void PaneFeedbackTest::everyScanWaitSaysSo() {
    PaneFixture fixture(securedEnvironment());
    std::vector<QString> during;
    fixture.responder().onWait = [&](std::chrono::milliseconds) { during.push_back(fixture.pane().statusText()); };
    fixture.pane().awakeContents();  // the start-up scans
    QCOMPARE(during, std::vector<QString>{QStringLiteral("Scanning for networks\u2026")});
    QCOMPARE(fixture.pane().statusText(), QString());  // what it said before comes back

    // One refresh first, so that `before` is the text the pane shows in its settled state and the
    // rescan has something definite to put back.
    fixture.linkPage().OnTimer();
    const QString before = fixture.pane().statusText();
    auto* rescan = fixture.pane().findChild<QAbstractButton*>(QStringLiteral("StartScan"));
    QTest::mouseClick(rescan, Qt::LeftButton);
    QCOMPARE(during.size(), std::size_t{2});
    QCOMPARE(during.back(), QStringLiteral("Scanning for networks\u2026"));
    QCOMPARE(fixture.pane().statusText(), before);
}

// Follows a join from "Joining" to "Connected" and on to the mark in the survey list.
void PaneFeedbackTest::aJoinThatSucceedsIsReportedAndMarked() {
    PaneFixture fixture(securedEnvironment());
    fixture.pane().awakeContents();
    joinWithKey(fixture, QStringLiteral("Secure"), QStringLiteral("right passphrase"));
    QVERIFY(fixture.responder().alerts.empty());
    // The card is already associated at this point, as the next check shows. The status line still
    // says "Joining" because it learns of the result only at the link page's refresh.
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Joining Secure\u2026"));
    QVERIFY(fixture.card().associated());

    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Connected to Secure"));

    // The list marks the network the card is on: bold, with a check mark.
    const QAbstractItemModel& model = *list(fixture).model();
    const int nameColumn = AccessPointTableModel::columnOf("SSID");
    // Both rows are looked up after the refresh, and Home6 serves as the counterexample: the mark
    // must be on one network, not on the whole list.
    const QModelIndex secure = model.index(rowShowing(fixture, QStringLiteral("Secure")), nameColumn);
    const QModelIndex other = model.index(rowShowing(fixture, QStringLiteral("Home6")), nameColumn);
    QVERIFY(secure.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!secure.data(Qt::DecorationRole).isNull());
    QVERIFY(!other.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(other.data(Qt::DecorationRole).isNull());
    QCOMPARE(secure.data().toString(), QStringLiteral("Secure"));  // the row's text is unchanged

    fixture.card().pull();
    fixture.linkPage().OnTimer();
    // The row is looked up again instead of reusing `secure`, since a plain QModelIndex should not
    // be kept across changes to the model.
    QVERIFY(model.index(rowShowing(fixture, QStringLiteral("Secure")), nameColumn).data(Qt::DecorationRole).isNull());
}

void PaneFeedbackTest::aRefusedPassphraseIsReportedAfterTenSeconds() {
    PaneFixture fixture(securedEnvironment());
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    // The pane's status reads `now` by reference, so adding seconds to it moves the join deadline
    // closer without any real waiting.
    fixture.pane().status().setClock([&now] { return now; });
    fixture.pane().awakeContents();

    joinWithKey(fixture, QStringLiteral("Secure"), QStringLiteral("wrong passphrase"));
    // The refusal is immediate on the card's side, but the pane reports failure only once the
    // deadline has passed.
    QVERIFY(!fixture.card().associated());  // the emulated card refused the key
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Joining Secure\u2026"));
    // 8 seconds after the join is still inside the limit. The 2 more below make exactly 10, and
    // the refresh at that moment already reports failure, so the limit itself counts as expired.
    now += 8s;
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Joining Secure\u2026"));
    now += 2s;
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Could not join Secure: the network did not accept the key"));
    now += 2s;
    fixture.linkPage().OnTimer();  // and it stays until something new happens
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Could not join Secure: the network did not accept the key"));
    QVERIFY(fixture.responder().alerts.empty());  // said, never alerted
}

// Checks that each state is announced and, for the radio, that the text goes away when the cause
// does.
void PaneFeedbackTest::radioOffAndPulledCardAreSaid() {
    PaneFixture fixture(securedEnvironment());
    fixture.pane().awakeContents();
    fixture.card().setHardwareRadio(false);
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("The radio is off"));
    fixture.card().setHardwareRadio(true);
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QString());

    fixture.card().pull();
    // The watch notices the missing card first and the link page's refresh then says so. The
    // second refresh further down must leave the same text in place.
    fixture.mainController().OnTimer();
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("No wireless card"));
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("No wireless card"));
}

// Walks the pages with the keyboard only, in the order 1, 2, 1, 0, last, 0, so both directions and
// both wrap-arounds are covered.
void PaneFeedbackTest::ctrlTabSwitchesPagesWhereverTheFocusIs() {
    PaneFixture fixture;
    fixture.pane().awakeContents();
    fixture.pane().show();
    fixture.pane().activateWindow();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.pane()));
    QTabWidget& tabs = fixture.pane().tabView();
    tabs.setCurrentIndex(1);  // the survey page, the focus in its list
    list(fixture).setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &list(fixture));

    // The target is asked for anew before every key, because the focus may move when the page
    // changes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs.currentIndex(), 2);
    // Shift with Tab can arrive either as Key_Backtab or as Key_Tab with the Shift modifier, so
    // both forms are sent and both must go back one page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs.currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs.currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs.currentIndex(), tabs.count() - 1);  // round from the first to the last
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs.currentIndex(), 0);
}

// Destroys one pane and builds another on the same folder, as two launches would, then builds a
// third on a fresh folder to check the defaults.
void PaneFeedbackTest::sortGeometryAndPageAreRememberedBetweenLaunches() {
    QTemporaryDir config;
    const QRect placed(120, 80, 1010, 640);
    {
        // The block ends this pane's life before the second is built, which is when its state is
        // stored.
        PaneFixture first(panetest::testEnvironment(), config.path());
        first.pane().awakeContents();
        first.pane().setGeometry(placed);
        first.pane().tabView().setCurrentIndex(1);
        list(first).sortByColumn(AccessPointTableModel::columnOf("BSSID"), Qt::AscendingOrder);
    }
    PaneFixture second(panetest::testEnvironment(), config.path());
    second.pane().awakeContents();
    QCOMPARE(second.pane().geometry(), placed);
    QCOMPARE(second.pane().tabView().currentIndex(), 1);
    const QHeaderView& header = *list(second).horizontalHeader();
    QCOMPARE(header.sortIndicatorSection(), AccessPointTableModel::columnOf("BSSID"));
    QCOMPARE(header.sortIndicatorOrder(), Qt::AscendingOrder);
    // The header's arrow alone would not prove that the rows were sorted. The lowest address in
    // the first row does.
    QCOMPARE(list(second).model()->index(0, AccessPointTableModel::columnOf("BSSID")).data().toString(),
             QStringLiteral("02-00-5E-00-00-06"));

    PaneFixture fresh;  // a folder of its own: strongest first, the first page
    QCOMPARE(list(fresh).horizontalHeader()->sortIndicatorSection(), AccessPointTableModel::columnOf("Signal"));
    QCOMPARE(fresh.pane().tabView().currentIndex(), 0);
}

QTEST_MAIN(PaneFeedbackTest)
#include "PaneFeedbackTest.moc"
