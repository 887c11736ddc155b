// The survey's channel map as a person uses it: the List/Channels toggle and
// its memory, arcs that follow the rows, hovering, clicking and the keyboard,
// the associated network and the palette.
#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <algorithm>

#include "SurveyPane.h"
#include "records/Oids.h"
#include "pages/survey/ChannelMapView.h"
#include "platform/toolkit/PaneSettings.h"
#include "state/SharedState.h"

using namespace surveytest;

namespace {

// Finds a button by its object name. It returns null when there is none, and the callers use the
// result unchecked, so a renamed button crashes the test instead of failing it.
QAbstractButton* button(SurveyPane& pane, const char* name) {
    return pane.view().findChild<QAbstractButton*>(QLatin1String(name));
}

ChannelMapView& mapOf(SurveyPane& pane) { return *pane.view().findChild<ChannelMapView*>("ChannelMap"); }

// The source row of the arc labelled `label`.
std::optional<std::size_t> arcRow(SurveyPane& pane, const char* label) {
    // The first arc with the label wins, so tests should ask for names that occur once in their
    // scan list.
    for (const auto& arc : mapOf(pane).map().arcs) {
        if (arc.label == label) {
            return arc.row;
        }
    }
    return std::nullopt;
}

void showOnScreen(SurveyPane& pane) {
    // A fixed size keeps the geometry the same from run to run, and the events are processed so
    // that the layout is done before a test asks for points on the map.
    pane.view().resize(900, 520);
    pane.mainWindow.resize(900, 520);
    pane.mainWindow.show();
    QApplication::processEvents();
}

// The table row showing list row `row`: the table starts sorted.
int viewRowOf(SurveyPane& pane, std::size_t row) {
    // Arcs carry the row of the source list, while the table shows the rows through a sorting
    // proxy. Comparing the two needs this mapping.
    const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(pane.apList().model());
    return sorted->mapFromSource(sorted->sourceModel()->index(static_cast<int>(row), 0)).row();
}

int selectedViewRow(SurveyPane& pane) {
    const auto rows = pane.apList().selectionModel()->selectedRows();
    // -1 stands for no selection.
    return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Each builds its own pane, so no selection
// or association carries over from one test to the next.
class ChannelMapPageTest final : public QObject {
    Q_OBJECT
private slots:
    void toggleIsRememberedBetweenLaunches();
    void mapRedrawsWithTheRows();
    void clickingAnArcSelectsItsRowWhileSorted();
    void hoveringShowsTheRowTexts();
    void keyboardReachesTheToggleAndWalksTheArcs();
    void associatedNetworkIsBold();
    void followsThePalette();
    void aCrowdedMapNamesOnlyWhatCanBeToldApart();
};

void ChannelMapPageTest::toggleIsRememberedBetweenLaunches() {
    // The panes below share this folder, which is what carries the choice from one launch to the
    // next. It is declared first so that it outlives them all.
    const QTemporaryDir launches;
    {
        // Each block destroys its pane before the next one is built, as closing and starting the
        // program again would.
        SurveyPane pane("demo.json", launches.path());
        // A new folder holds no choice yet, so this checks the default view.
        QVERIFY(!pane.survey.channelMapShown());
        QVERIFY(button(pane, "ShowList")->isChecked());
        QCOMPARE(button(pane, "ShowChannels")->text().remove(QLatin1Char('&')), QStringLiteral("Channels"));
        QCOMPARE(button(pane, "ShowList")->text().remove(QLatin1Char('&')), QStringLiteral("List"));
        button(pane, "ShowChannels")->click();
        QVERIFY(pane.survey.channelMapShown());
        QCOMPARE(pane.view().findChild<QStackedWidget*>("SurveyViews")->currentWidget(), &mapOf(pane));
    }
    {
        SurveyPane pane("demo.json", launches.path());
        QVERIFY(pane.survey.channelMapShown());
        QVERIFY(button(pane, "ShowChannels")->isChecked());
        button(pane, "ShowList")->click();
        QVERIFY(!pane.survey.channelMapShown());
        // Shown by code (the snapshots do this) is not a choice to remember.
        pane.survey.showChannelMap(true);
    }
    // The last click chose the list and the call in code showed the map. Opening with the list
    // proves that only the click was stored.
    SurveyPane pane("demo.json", launches.path());
    QVERIFY(!pane.survey.channelMapShown());
    QCOMPARE(toolkit::remembered(QStringLiteral("SiteSurvey/View")).toString(), QStringLiteral("List"));
}

void ChannelMapPageTest::mapRedrawsWithTheRows() {
    SurveyPane pane;
    // The pane has been built but not brought up, so there are no networks to draw.
    QVERIFY(mapOf(pane).map().arcs.empty());
    QCOMPARE(mapOf(pane).map().leastUsed, std::nullopt);  // no scan list yet

    pane.bringUp();
    QVERIFY(pane.rowCount() > 5);
    const auto& arcs = mapOf(pane).map().arcs;
    QCOMPARE(static_cast<int>(arcs.size()), pane.rowCount());  // every network of demo.json lies in a band
    for (const auto& arc : arcs) {
        // The arc's row is turned into a table row before the texts are compared, because the
        // table is already sorted at the start.
        const int row = viewRowOf(pane, arc.row);
        QCOMPARE(QString::fromStdString(arc.bssid), pane.cell(row, "BSSID"));
        const QString ssid = pane.cell(row, "SSID");
        // A network without a name has an empty cell in the table but a readable label on the map.
        QCOMPARE(QString::fromStdString(arc.label), ssid.isEmpty() ? QStringLiteral("(hidden network)") : ssid);
        QCOMPARE(QString::number(arc.quality), pane.cell(row, "Signal"));
    }
    QVERIFY(mapOf(pane).map().leastUsed.has_value());
    QVERIFY(mapOf(pane).accessibleDescription().contains(QStringLiteral("Least used here: channel")));

    pane.survey.ClearAPList();
    // Clearing the list must empty the map at once, and the refresh that follows must fill it
    // again without a new start.
    QVERIFY(mapOf(pane).map().arcs.empty());
    pane.survey.RefreshAPList(nullptr);
    QCOMPARE(static_cast<int>(mapOf(pane).map().arcs.size()), pane.rowCount());
}

void ChannelMapPageTest::clickingAnArcSelectsItsRowWhileSorted() {
    SurveyPane pane;
    pane.bringUp();
    button(pane, "ShowChannels")->click();
    showOnScreen(pane);
    // Sorting makes table rows differ from list rows, so using one number in place of the other
    // would select the wrong network.
    pane.apList().sortByColumn(0, Qt::AscendingOrder);  // by name

    for (const char* ssid : {"OfficeWEP128", "CafeOpen", "Ch165Net"}) {
        const auto row = arcRow(pane, ssid);
        QVERIFY2(row.has_value(), ssid);
        // The map itself supplies a point inside the arc, so the test does not depend on how the
        // arcs are drawn.
        const auto point = mapOf(pane).pointInArc(*row);
        QVERIFY2(point.has_value(), ssid);
        QTest::mouseClick(&mapOf(pane), Qt::LeftButton, {}, point->toPoint());
        const int shown = selectedViewRow(pane);
        QCOMPARE(pane.cell(shown, "SSID"), QString::fromLatin1(ssid));
        // The map keeps the list row, while the table selection is a view row. Both must mean the
        // same network.
        QCOMPARE(mapOf(pane).selectedRow(), row);
    }
    // The last click of the loop was on this network. If its two row numbers were equal, a mix-up
    // between them would go unnoticed, so the test first makes sure that they differ.
    QVERIFY(selectedViewRow(pane) != static_cast<int>(*arcRow(pane, "Ch165Net")));  // the sort moved it
    QCOMPARE(selectedViewRow(pane), viewRowOf(pane, *arcRow(pane, "Ch165Net")));
    QVERIFY(button(pane, "Connect")->isEnabled());
    QVERIFY(button(pane, "AddToProfile")->isEnabled());

    // A click beside every arc selects nothing new.
    QTest::mouseClick(&mapOf(pane), Qt::LeftButton, {}, QPoint(2, 2));
    // The earlier selection stays; a miss does not clear it.
    QCOMPARE(pane.cell(selectedViewRow(pane), "SSID"), QStringLiteral("Ch165Net"));
}

void ChannelMapPageTest::hoveringShowsTheRowTexts() {
    SurveyPane pane;
    pane.bringUp();
    button(pane, "ShowChannels")->click();
    showOnScreen(pane);
    const auto row = arcRow(pane, "HomeWEP64");
    QVERIFY(row.has_value());
    const QPoint at = mapOf(pane).pointInArc(*row)->toPoint();
    // The event is sent directly, so the test need not wait for the tooltip delay. It takes the
    // position twice, once within the widget and once on the screen.
    QHelpEvent hover(QEvent::ToolTip, at, mapOf(pane).mapToGlobal(at));
    QApplication::sendEvent(&mapOf(pane), &hover);
    const QString text = QToolTip::text();
    const int r = viewRowOf(pane, *row);
    for (const char* field : {"SSID", "BSSID", "Signal", "Channel", "Authentication", "Encryption"}) {
        QVERIFY2(text.contains(QStringLiteral(": ") + pane.cell(r, field)), qPrintable(text));
    }
    // The loop above would accept an empty cell, since any text with ": " contains it. These two
    // fixed values make sure that real data is shown.
    QVERIFY(text.contains(QStringLiteral("BSSID: 02-00-5E-10-00-02")));
    QVERIFY(text.contains(QStringLiteral("Channel: 6")));
    // The tooltip belongs to the whole application, so it is taken down before another test runs.
    QToolTip::hideText();
}

void ChannelMapPageTest::keyboardReachesTheToggleAndWalksTheArcs() {
    SurveyPane pane;
    pane.bringUp();
    showOnScreen(pane);
    QAbstractButton* list = button(pane, "ShowList");
    QAbstractButton* channels = button(pane, "ShowChannels");
    QVERIFY(!list->accessibleName().isEmpty() && !channels->accessibleName().isEmpty());
    QCOMPARE(mapOf(pane).accessibleName(), QStringLiteral("Channel map"));
    QVERIFY(list->focusPolicy() & Qt::TabFocus);  // one Tab stop for the pair: the chosen one
    QCOMPARE(list->nextInFocusChain(), channels);

    // The focus is set by hand, and the right arrow then both moves to the other button and
    // chooses it, with no click or space key.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Right);  // the arrow keys choose within the pair
    QVERIFY(pane.survey.channelMapShown());
    QVERIFY(channels->isChecked());
    // A choice made by keyboard is remembered like a click.
    QCOMPARE(toolkit::remembered(QStringLiteral("SiteSurvey/View")).toString(), QStringLiteral("Channels"));
    QVERIFY(mapOf(pane).focusPolicy() & Qt::TabFocus);

    // The expected order is computed from the same map that the view walks, so the test holds for
    // any scan list with at least two arcs.
    const auto order = KeyboardOrder(mapOf(pane).map());
    QTest::keyClick(&mapOf(pane), Qt::Key_Right);
    // With nothing selected yet, the first press lands on the first arc and does not skip to the
    // second.
    QCOMPARE(mapOf(pane).selectedRow(), order.front());
    QTest::keyClick(&mapOf(pane), Qt::Key_Right);
    QCOMPARE(mapOf(pane).selectedRow(), order[1]);
    QTest::keyClick(&mapOf(pane), Qt::Key_End);
    QCOMPARE(mapOf(pane).selectedRow(), order.back());
    // Walking the map moves the table's selection along with it.
    QCOMPARE(selectedViewRow(pane), viewRowOf(pane, order.back()));
}

void ChannelMapPageTest::associatedNetworkIsBold() {
    SurveyPane pane;
    pane.bringUp();
    QCOMPARE(mapOf(pane).associatedRow(), std::nullopt);
    // The record is just the six address bytes, in the order in which they are written.
    struct Mac {
        UCHAR bytes[6];
    } mac{{0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}};  // CafeOpen, open: joined by its BSSID alone
    ULONG written = 0;
    pane.adapter.SetRecord(OID_802_11_BSSID, mac, &written);
    // The association is noticed when the status is probed, so the probe has to follow the write.
    pane.survey.ProbeConnectStatus();
    QCOMPARE(mapOf(pane).associatedRow(), arcRow(pane, "CafeOpen"));
    pane.survey.RefreshAPList(nullptr);  // a redraw keeps it
    QCOMPARE(mapOf(pane).associatedRow(), arcRow(pane, "CafeOpen"));

    // With the card gone, the next probe must clear the mark and not keep the last known network.
    pane.card.pull();
    pane.survey.ProbeConnectStatus();
    QCOMPARE(mapOf(pane).associatedRow(), std::nullopt);
}

void ChannelMapPageTest::followsThePalette() {
    SurveyPane pane;
    pane.bringUp();
    button(pane, "ShowChannels")->click();
    showOnScreen(pane);
    ChannelMapView& map = mapOf(pane);
    const auto background = [&map] {
        const QImage image = map.grab().toImage();
        // The pixel sits near the bottom left corner, where the test expects plain background.
        // grab renders the widget afresh, so there is no need to wait for a repaint.
        return image.pixelColor(2, image.height() - 2);
    };
    QPalette light = map.palette();
    light.setColor(QPalette::Base, QColor(250, 250, 250));
    light.setColor(QPalette::Text, QColor(10, 10, 10));
    map.setPalette(light);
    QCOMPARE(background(), QColor(250, 250, 250));

    // Copied from the light palette, so only the two colours set below differ between the
    // pictures.
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(30, 30, 34));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    map.setPalette(dark);
    QCOMPARE(background(), QColor(30, 30, 34));
}

void ChannelMapPageTest::aCrowdedMapNamesOnlyWhatCanBeToldApart() {
    SurveyPane pane("crowded.json");
    pane.bringUp();
    button(pane, "ShowChannels")->click();
    showOnScreen(pane);
    ChannelMapView& map = mapOf(pane);
    // There are two bands, so more than twice the limit means that at least one band has more arcs
    // than it may name. Otherwise the checks below could pass without any label being left out.
    QVERIFY(map.map().arcs.size() > 2 * kLegibleArcsPerBand);
    const auto weakest = std::min_element(map.map().arcs.begin(), map.map().arcs.end(),
                                          [](const ChannelArc& a, const ChannelArc& b) { return a.quality < b.quality; });
    // The weakest network would be the last to earn a label by strength, so if it has one, the
    // selection must be the reason. The iterator points into the map's own arcs and is used to the
    // end, so the map must not be rebuilt in between.
    map.setSelectedRow(weakest->row);

    const auto labels = map.labels();
    QVERIFY(!labels.placed.empty());
    for (const ChannelBand band : {ChannelBand::GHz2_4, ChannelBand::GHz5}) {
        const auto named = std::count_if(labels.placed.begin(), labels.placed.end(), [&](const PlacedLabel& label) {
            return map.map().arcs[label.arc].band == band;
        });
        QVERIFY(static_cast<std::size_t>(named) <= kLegibleArcsPerBand + 1);  // the strongest and the selected
    }
    // Every arc is either labelled or counted as unlabelled in its band, so none is dropped
    // silently.
    QCOMPARE(labels.unlabelled24 + labels.unlabelled5 + labels.placed.size(), map.map().arcs.size());
    for (std::size_t a = 0; a < labels.placed.size(); ++a) {
        // Starting after the first label compares each pair once and no label with itself.
        for (std::size_t b = a + 1; b < labels.placed.size(); ++b) {
            QVERIFY(!Intersects(labels.placed[a].rect, labels.placed[b].rect));
        }
    }
    const bool selectedNamed = std::any_of(labels.placed.begin(), labels.placed.end(), [&](const PlacedLabel& label) {
        // A placed label refers to its arc by index, and the arc in turn gives the list row; the
        // two numbers are not interchangeable.
        return map.map().arcs[label.arc].row == weakest->row;
    });
    QVERIFY2(selectedNamed, "the selected network keeps its name however weak");

    // The hover tells the whole name and the units.
    const QString tip = map.toolTipFor(weakest->row);
    QVERIFY2(tip.contains(QStringLiteral("SSID: ") + QString::fromStdString(weakest->label)), qPrintable(tip));
    QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("Signal: \\d+ %"))), qPrintable(tip));
    // The frequency has one digit before the point and three after it, as in "Channel: 6 (2.437
    // GHz)".
    QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("Channel: \\d+ \\(\\d\\.\\d{3} GHz\\)"))), qPrintable(tip));
}

// The class is declared with Q_OBJECT in a source file, so the generated moc code has to be
// included here, after its definition.
QTEST_MAIN(ChannelMapPageTest)
#include "ChannelMapPageTest.moc"
