// The link page's signal history against the emulated card: what each refresh
// read, the gaps while the card is away, and a fresh start on a new BSSID.
#include "PaneFixture.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/linkstatus/SignalHistoryView.h"

#include <QFormLayout>
#include <QTest>

using namespace std::chrono_literals;

class SignalHistoryPaneTest final : public QObject {
    Q_OBJECT

private slots:
    void historyFollowsTheLink();
};

void SignalHistoryPaneTest::historyFollowsTheLink() {
    panetest::PaneFixture fixture;
    fixture.pane().awakeContents();
    CurrentWirelessNetworkController& link = fixture.linkPage();
    SignalHistory::Clock::time_point now{};
    link.setClockForTests([&now] { return now; });
    auto* view = fixture.pane().findChild<SignalHistoryView*>(QStringLiteral("SignalHistory"));
    QVERIFY(view != nullptr);
    QCOMPARE(view->accessibleName(), QStringLiteral("Signal history"));
    QVERIFY(view->focusPolicy() & Qt::TabFocus);
    // It sits right under the signal bar.
    auto* form = fixture.pane().findChild<QFormLayout*>(QStringLiteral("CurrentNetworkForm"));
    int barRow = -1;
    int historyRow = -1;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(fixture.pane().findChild<QWidget*>(QStringLiteral("SignalStrength")), &barRow, &role);
    form->getWidgetPosition(view, &historyRow, &role);
    QCOMPARE(historyRow, barRow + 1);

    const auto tick = [&] {
        link.OnTimer();
        now += 2s;
    };
    tick();  // not associated yet: nothing to draw
    QVERIFY(!link.signalHistory().hasReadings());

    fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x06});
    fixture.card().clearJournal();
    tick();
    const auto oneRefresh = fixture.oids();  // the history asks the driver nothing more
    tick();
    tick();
    QCOMPARE(link.signalHistory().lines().size(), 1u);
    QCOMPARE(link.signalHistory().lines().front().size(), 3u);
    QCOMPARE(link.signalHistory().latest(), std::optional<int>(fixture.signal()));
    QCOMPARE(view->lines(), link.signalHistory().lines());
    fixture.card().clearJournal();
    link.OnTimer();
    QCOMPARE(fixture.oids(), oneRefresh);
    now += 2s;

    fixture.card().pull();  // the card is away: a gap
    tick();
    QCOMPARE(link.signalHistory().latest(), std::nullopt);
    fixture.card().plugIn();
    fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x06});
    tick();
    QCOMPARE(link.signalHistory().lines().size(), 2u);
    QVERIFY(view->accessibleDescription().contains(QStringLiteral("now")));

    fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x0E});  // another access point: a fresh start
    tick();
    QCOMPARE(link.signalHistory().lines().size(), 1u);
    QCOMPARE(link.signalHistory().lines().front().size(), 1u);
    QCOMPARE(view->lines(), link.signalHistory().lines());
}

QTEST_MAIN(SignalHistoryPaneTest)
#include "SignalHistoryPaneTest.moc"
