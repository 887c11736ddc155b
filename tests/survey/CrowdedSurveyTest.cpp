// The survey in a city: 2,000 networks, far more than the scan list's bytes
// hold. The list keeps the associated access point and the strongest, says how
// many it left out, and a join past the old cut-off does not rescan every probe.
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "SurveyPane.h"
#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "platform/log/Log.h"
#include "platform/toolkit/PaneTimer.h"
#include "state/SharedState.h"

using namespace surveytest;

namespace {

// The last network of city.json in the driver's order: open, far and weak.
constexpr std::array<UCHAR, 6> kTramStop{0x02, 0x00, 0x5E, 0x4F, 0xFF, 0xFF};
constexpr int kCityNetworks = 2000;

QLabel* listExtent(SurveyPane& pane) { return pane.view().findChild<QLabel*>(QStringLiteral("ListExtent")); }

void join(SurveyPane& pane, const std::array<UCHAR, 6>& bssid) {
    struct Mac {
        UCHAR bytes[6];
    } mac{};
    std::copy(bssid.begin(), bssid.end(), mac.bytes);
    ULONG written = 0;
    pane.adapter.SetRecord(OID_802_11_BSSID, mac, &written);
}

bool listed(const std::array<UCHAR, 6>& bssid) {
    BssidListCursor cursor(G_pBssidList.bytes());
    while (auto entry = cursor.next()) {
        if (std::equal(bssid.begin(), bssid.end(), entry->fixed.MacAddress)) {
            return true;
        }
    }
    return false;
}

std::size_t countOf(const std::vector<ULONG>& oids, ULONG oid) {
    return static_cast<std::size_t>(std::count(oids.begin(), oids.end(), oid));
}

// Survey timer ticks as the run loop delivers them, one per two seconds.
void runFor(SurveyPane& pane, int seconds) {
    for (int tick = 0; tick < seconds / 2; ++tick) {
        pane.survey.siteSurveyTimer().tick();
    }
}

}  // namespace

class CrowdedSurveyTest final : public QObject {
    Q_OBJECT

private slots:
    void theListSaysHowManyItLeftOut();
    void aWholeListSaysNothing();
    void aJoinPastTheCutOffDoesNotLoop_data();
    void aJoinPastTheCutOffDoesNotLoop();
    void aProbeTickWritesItsLinesInOneCall();
};

void CrowdedSurveyTest::theListSaysHowManyItLeftOut() {
    SurveyPane pane("city.json");
    pane.bringUp();
    const int shown = pane.rowCount();
    QVERIFY(shown > 300 && shown < 500);
    QCOMPARE(static_cast<int>(G_pBssidList.numberOfItems()), shown);
    QCOMPARE(static_cast<int>(G_pBssidList.leftOut()), kCityNetworks - shown);
    QLabel* label = listExtent(pane);
    QVERIFY(label != nullptr);
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Showing %1 of 2,000 networks (strongest first)").arg(shown));
    QVERIFY(!listed(kTramStop));

    // Gone with the card: an empty list leaves nothing out.
    pane.survey.ClearAPList();
    QVERIFY(label->isHidden());
}

void CrowdedSurveyTest::aWholeListSaysNothing() {
    SurveyPane pane("demo.json");
    pane.bringUp();
    QVERIFY(pane.rowCount() > 0);
    QCOMPARE(G_pBssidList.leftOut(), 0u);
    QVERIFY(listExtent(pane)->isHidden());
}

// Associated with the last of 2,000 networks, 60 seconds of survey ticks start
// no rescan beyond what the cadence asks for: one when the list was fetched
// before the join (the access point is then missing from it), none when the
// list was fetched while associated. Each rescan would also wait 3 seconds.
void CrowdedSurveyTest::aJoinPastTheCutOffDoesNotLoop_data() {
    QTest::addColumn<bool>("joinedFirst");
    QTest::addColumn<int>("rescans");
    QTest::newRow("joined before the list was fetched") << true << 0;
    QTest::newRow("joined after the list was fetched") << false << 1;
}

void CrowdedSurveyTest::aJoinPastTheCutOffDoesNotLoop() {
    QFETCH(bool, joinedFirst);
    QFETCH(int, rescans);
    SurveyPane pane("city.json");
    if (joinedFirst) {
        join(pane, kTramStop);
    }
    pane.bringUp();
    if (!joinedFirst) {
        join(pane, kTramStop);
    }
    QVERIFY(pane.card.associated());
    pane.card.clearJournal();

    runFor(pane, 60);
    const auto oids = pane.oids();
    QCOMPARE(static_cast<int>(countOf(oids, OID_802_11_BSSID_LIST_SCAN)), rescans);
    QCOMPARE(static_cast<int>(pane.responder.waits.size()), rescans);
    QCOMPARE(static_cast<int>(countOf(oids, OID_GEN_MEDIA_CONNECT_STATUS)), 30);
    QVERIFY(listed(kTramStop));
    QVERIFY(pane.rowOf("SSID", QStringLiteral("Tram-Stop-Free")) >= 0);
    QCOMPARE(G_pBssidList.leftOut() + G_pBssidList.numberOfItems(), static_cast<ULONG>(kCityNetworks));
}

// The probe of an association with the last listed network writes three lines
// for every entry before it: all of one tick reach the writer in one call, the
// text exactly as line by line.
void CrowdedSurveyTest::aProbeTickWritesItsLinesInOneCall() {
    SurveyPane pane("city.json");
    join(pane, kTramStop);
    pane.bringUp();
    std::string lines;
    std::size_t lineCount = 0;
    qwlog::setSinkForTests([&](std::string_view line) {
        lines += line;
        ++lineCount;
    });
    std::vector<std::string> writes;
    qwlog::setWriterForTests([&writes](std::string_view text) { writes.emplace_back(text); });

    pane.survey.siteSurveyTimer().tick();
    QVERIFY2(lineCount > 3 * 300, "the search walks the list up to the associated entry");
    QCOMPARE(writes.size(), std::size_t{1});
    QCOMPARE(writes.front(), lines);

    // Outside a tick each line still goes out on its own, at once.
    writes.clear();
    lineCount = 0;
    pane.survey.OnTimer();
    QVERIFY(lineCount > 3 * 300);
    QCOMPARE(writes.size(), lineCount);
    qwlog::setWriterForTests({});
    qwlog::setSinkForTests({});
}

QTEST_MAIN(CrowdedSurveyTest)
#include "CrowdedSurveyTest.moc"
