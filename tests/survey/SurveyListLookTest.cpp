// How the survey list looks and sorts: strongest first from the start, the
// signal as a bar with its percentage, a dimmed placeholder for a hidden
// network's name, and the name column taking the room a long name needs.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <utility>

#include "SurveyPane.h"
#include "WidgetChecks.h"
#include "pages/survey/AccessPointTableModel.h"

using namespace surveytest;

namespace {

int columnOf(const char* identifier) { return AccessPointTableModel::columnOf(identifier); }

// Compares each row with the one above it and lets equal values pass. A table with no rows or one
// row counts as sorted.
bool strongestFirst(const SurveyPane& pane) {
    for (int r = 1; r < pane.rowCount(); ++r) {
        if (pane.cell(r - 1, "Signal").toInt() < pane.cell(r, "Signal").toInt()) {
            return false;
        }
    }
    return true;
}

// The page on screen at `width`, laid out as a person would see it.
void showAt(SurveyPane& pane, int width) {
    pane.mainWindow.resize(width, 420);
    pane.surveyView->resize(width, 420);
    pane.mainWindow.show();
    // Geometry and grabbed pixels mean something only after the window is exposed and the pending
    // layout events have run, so both are waited for before returning.
    QVERIFY(QTest::qWaitForWindowExposed(&pane.mainWindow));
    QApplication::processEvents();
}

void clickHeader(QTableView& list, int column) {
    QHeaderView& header = *list.horizontalHeader();
    // The middle of the section, in the coordinates of the header's viewport, which take
    // horizontal scrolling into account. A section that starts at 200 and is 80 wide is clicked at
    // x = 240, well away from the edges where a drag would resize it.
    const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// The tests read the table through its view: sort indicator, section sizes, item roles and grabbed
// pixels. Those that click, type or grab call showAt first, because they need a laid-out window.
class SurveyListLookTest final : public QObject {
    Q_OBJECT

private slots:
    void listStartsStrongestFirst();
    void firstClickOnSignalSortsStrongestFirst();
    void hiddenNameShowsAPlaceholderButKeepsItsText();
    void signalCellDrawsABar();
    void nameColumnTakesTheExtraWidth();
    void homeEndMoveBetweenRowsAndTypingFindsNames();
};

// No header is clicked here, so the indicator and the row order are those the page sets up by
// itself.
void SurveyListLookTest::listStartsStrongestFirst() {
    SurveyPane pane;
    pane.bringUp();
    QCOMPARE(pane.apList().horizontalHeader()->sortIndicatorSection(), columnOf("Signal"));
    QCOMPARE(pane.apList().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(strongestFirst(pane));
    QCOMPARE(pane.cell(0, "SSID"), QStringLiteral("CafeOpen"));  // -48 dBm, the strongest
}

void SurveyListLookTest::firstClickOnSignalSortsStrongestFirst() {
    SurveyPane pane;
    pane.bringUp();
    showAt(pane, 900);

    // Sorting by name first makes the next click on Signal a first click on a new section. A Qt
    // header starts a new section in ascending order unless the model asks for another, so the
    // descending result has to be arranged for.
    clickHeader(pane.apList(), columnOf("SSID"));
    QCOMPARE(pane.apList().horizontalHeader()->sortIndicatorSection(), columnOf("SSID"));
    // Shows that the name sort really took place; otherwise the later check could pass on the
    // order left over from the start.
    QVERIFY(!strongestFirst(pane));
    clickHeader(pane.apList(), columnOf("Signal"));
    QCOMPARE(pane.apList().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(strongestFirst(pane));
    clickHeader(pane.apList(), columnOf("Signal"));  // then weakest first
    QCOMPARE(pane.apList().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Numbers, not texts: "100" never sorts between "10" and "9".
    for (int r = 1; r < pane.rowCount(); ++r) {
        QVERIFY(pane.cell(r - 1, "Signal").toInt() <= pane.cell(r, "Signal").toInt());
    }
}

// The placeholder belongs to the drawing and to the accessible text. The display text must stay
// empty, because other code reads the cell to learn the network's name.
void SurveyListLookTest::hiddenNameShowsAPlaceholderButKeepsItsText() {
    SurveyPane pane;
    pane.bringUp();
    const int row = pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07"));
    QVERIFY(row >= 0);
    QCOMPARE(pane.cell(row, "SSID"), QString());  // the row's own text stays empty
    const QModelIndex name = pane.apList().model()->index(row, columnOf("SSID"));
    QCOMPARE(name.data(Qt::AccessibleTextRole).toString(), QStringLiteral("(hidden network)"));

    // Drawn: the placeholder's pixels differ from an empty cell's.
    showAt(pane, 900);
    const QRect cell = pane.apList().visualRect(name);
    QVERIFY(cell.isValid());
    const QImage drawn = pane.apList().viewport()->grab(cell).toImage();
    QImage blank(drawn.size(), drawn.format());
    // The pixel at the right edge, halfway down, is taken as the background colour. An image
    // filled with it stands for an empty cell, so one differing pixel is enough to show that
    // something was drawn.
    blank.fill(drawn.pixel(drawn.width() - 1, drawn.height() / 2));
    QVERIFY(drawn != blank);
    const QModelIndex named = pane.apList().model()->index(pane.rowOf("SSID", "CafeOpen"), columnOf("SSID"));
    QCOMPARE(named.data(Qt::AccessibleTextRole).toString(), QStringLiteral("CafeOpen"));
}

void SurveyListLookTest::signalCellDrawsABar() {
    SurveyPane pane;
    pane.bringUp();
    showAt(pane, 900);
    // Row 0 holds the strongest network in the starting order and should therefore have the
    // longest bar.
    const QModelIndex strongest = pane.apList().model()->index(0, columnOf("Signal"));
    QCOMPARE(strongest.data().toString(), pane.cell(0, "Signal"));  // the row's text is the number
    QCOMPARE(strongest.data(Qt::AccessibleTextRole).toString(), pane.cell(0, "Signal") + QLatin1Char('%'));
    const QImage drawn = pane.apList().viewport()->grab(pane.apList().visualRect(strongest)).toImage();
    const QColor fill = pane.apList().palette().color(QPalette::Highlight);
    int filled = 0;
    for (int x = 0; x < drawn.width(); ++x) {
        // Counts exact matches of the highlight colour along the middle line of the cell. No row
        // is selected after bringUp, so the colour does not come from a selection. Ten pixels are
        // asked for so that a stray match does not count as a bar.
        filled += drawn.pixelColor(x, drawn.height() / 2) == fill ? 1 : 0;
    }
    QVERIFY2(filled >= 10, qPrintable(QStringLiteral("%1 bar pixels").arg(filled)));
}

void SurveyListLookTest::nameColumnTakesTheExtraWidth() {
    SurveyPane pane;
    pane.bringUp();
    QHeaderView& header = *pane.apList().horizontalHeader();
    showAt(pane, 900);
    const int narrow = header.sectionSize(columnOf("SSID"));
    showAt(pane, 1300);
    const int wide = header.sectionSize(columnOf("SSID"));
    // The window grows by 400 pixels, from 900 to 1300, and at least 350 of them must go to the
    // name column; the other 50 are tolerance.
    QVERIFY2(wide >= narrow + 350, qPrintable(QStringLiteral("%1 -> %2").arg(narrow).arg(wide)));
    // 32 characters, the longest name an SSID can hold.
    const QString longest = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    QVERIFY(wide > pane.apList().fontMetrics().horizontalAdvance(longest) + 16);
    QCOMPARE(header.sectionSize(columnOf("BSSID")), 150);  // the other columns keep theirs
}

void SurveyListLookTest::homeEndMoveBetweenRowsAndTypingFindsNames() {
    SurveyPane pane;
    pane.bringUp();
    showAt(pane, 900);
    QTableView& list = pane.apList();
    list.setFocus();
    const int name = AccessPointTableModel::columnOf("SSID");
    // Row and column together, because the keys must change the row and leave the column on the
    // name.
    const auto current = [&list] { return std::pair{list.currentIndex().row(), list.currentIndex().column()}; };
    const auto selected = [&list] {
        const auto rows = list.selectionModel()->selectedRows();
        // -1 stands for no selection and equals no real row, so a lost selection fails the
        // comparisons.
        return rows.isEmpty() ? -1 : rows.front().row();
    };
    // Starts away from both ends, so that End has to move the selection.
    list.selectRow(2);
    QTest::keyClick(&list, Qt::Key_End);
    // In a plain QTableView, End goes to the last column of the same row. Here it must go to the
    // last row and stay in the name column.
    QCOMPARE(current(), std::pair(pane.rowCount() - 1, name));
    QCOMPARE(selected(), pane.rowCount() - 1);
    QTest::keyClick(&list, Qt::Key_Home);
    QCOMPARE(current(), std::pair(0, name));
    QCOMPARE(selected(), 0);

    // The arrows across leave the search in the name column: typing still finds a name.
    QTest::keyClick(&list, Qt::Key_Right);
    QTest::keyClick(&list, Qt::Key_Right);
    QCOMPARE(list.currentIndex().column(), name);
    // Qt joins quickly typed characters into one search and looks in the current column, which is
    // why the column had to stay on the name.
    QTest::keyClicks(&list, QStringLiteral("Offi"));
    QCOMPARE(pane.cell(selected(), "SSID"), QStringLiteral("OfficeWEP128"));
}

QTEST_MAIN(SurveyListLookTest)
#include "SurveyListLookTest.moc"
