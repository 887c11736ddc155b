// The survey list's look and habits beyond the window contents: column sizes,
// cell drawing, the sort remembered between launches, Enter and double clicks,
// and which scan entry the selection stands for.
#include <array>
#include <utility>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/SiteSurveyController.h"
#include "pages/survey/SurveyCellDelegate.h"
#include "platform/toolkit/PaneSettings.h"
#include "state/SharedState.h"
#include "surveydata/AccessPointRows.h"

namespace {

// Where the list's sort is remembered between launches: the column by its
// identifier, so a column added or moved later does not change its meaning.
const QString kSortColumnKey = QStringLiteral("SiteSurvey/sortColumn");
const QString kSortOrderKey = QStringLiteral("SiteSurvey/sortOrder");
constexpr std::string_view kDefaultSortColumn = "Signal";  // strongest first

}  // namespace

void SiteSurveyController::setUpList() {
    QHeaderView& header = *ApList->horizontalHeader();
    header.setSortIndicatorShown(true);
    // Room for a whole BSSID and the longest text of every other column; the
    // name takes whatever the window gives beyond that, so long names show whole.
    constexpr std::array kColumnWidths = {160, 150, 84, 70, 110, 95, 110};
    for (int column = 0; column < static_cast<int>(kColumnWidths.size()); ++column) {
        ApList->setColumnWidth(column, kColumnWidths[static_cast<std::size_t>(column)]);
    }
    const int nameColumn = AccessPointTableModel::columnOf("SSID");
    const int signalColumn = AccessPointTableModel::columnOf("Signal");
    header.setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    header.setMinimumSectionSize(40);
    ApList->setItemDelegateForColumn(nameColumn,
                                     new SurveyCellDelegate(SurveyCellDelegate::Kind::Name, ApList));
    ApList->setItemDelegateForColumn(signalColumn,
                                     new SurveyCellDelegate(SurveyCellDelegate::Kind::Signal, ApList));

    restoreSortOrder();
    connect(&header, &QHeaderView::sortIndicatorChanged, this, &SiteSurveyController::rememberSortOrder);

    // Enter on a row joins it, as the connect button would; the table's own
    // Enter (which only reports the row) never sees the key.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, ApList, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (ApList->selectionModel()->hasSelection()) {
                OnConnect();
            }
        });
    }

    // Rows are the list's unit: Home and End go to the first and the last
    // network, not to the first and last column.
    for (const auto& [key, last] : {std::pair{Qt::Key_Home, false}, std::pair{Qt::Key_End, true}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), ApList, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, nameColumn, last = last] {
            const int rows = ApList->model()->rowCount();
            if (rows > 0) {
                ApList->setCurrentIndex(ApList->model()->index(last ? rows - 1 : 0, nameColumn));
            }
        });
    }
    // Typing a name finds it whatever column the arrows left the current
    // cell in: the search runs in the current column, so it stays the name's.
    connect(ApList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, nameColumn](const QModelIndex& current) {
        if (current.isValid() && current.column() != nameColumn) {
            ApList->selectionModel()->setCurrentIndex(current.siblingAtColumn(nameColumn), QItemSelectionModel::NoUpdate);
        }
    });
}

void SiteSurveyController::restoreSortOrder() {
    const auto settings = toolkit::paneSettings();
    const QByteArray identifier =
        settings->value(kSortColumnKey, QString::fromLatin1(kDefaultSortColumn.data())).toString().toLatin1();
    int column = AccessPointTableModel::columnOf(std::string_view(identifier.constData(), static_cast<std::size_t>(identifier.size())));
    Qt::SortOrder order = settings->value(kSortOrderKey).toString() == QLatin1String("ascending")
                              ? Qt::AscendingOrder
                              : Qt::DescendingOrder;
    if (column < 0) {
        column = AccessPointTableModel::columnOf(kDefaultSortColumn);
        order = Qt::DescendingOrder;
    }
    ApList->sortByColumn(column, order);
}

void SiteSurveyController::rememberSortOrder(int column, Qt::SortOrder order) const {
    const QString identifier =
        tableData->headerData(column, Qt::Horizontal, AccessPointTableModel::IdentifierRole).toString();
    if (identifier.isEmpty()) {
        return;
    }
    const auto settings = toolkit::paneSettings();
    settings->setValue(kSortColumnKey, identifier);
    settings->setValue(kSortOrderKey,
                       order == Qt::AscendingOrder ? QStringLiteral("ascending") : QStringLiteral("descending"));
}

bool SiteSurveyController::eventFilter(QObject* watched, QEvent* event) {
    if (ApList != nullptr && watched == ApList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && !ApList->indexAt(click->position().toPoint()).isValid()) {
            ApList->clearSelection();
            OnConnect();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SiteSurveyController::tableViewSelectionDidChange() {
    const auto row = selectedListRow();
    showSelectionOnMap(row);
    if (row) {
        ControlButton(3);
    }
}

std::optional<int> SiteSurveyController::selectedListRow() const {
    if (ApList == nullptr || ApList->selectionModel() == nullptr) {
        return std::nullopt;
    }
    const QModelIndexList rows = ApList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const QModelIndex source = sortedData->mapToSource(rows.front());
    return source.isValid() ? std::optional<int>(source.row()) : std::nullopt;
}

int SiteSurveyController::selectedItemInCurrentList() const {
    const auto row = selectedListRow();
    if (!row || !BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(*row))) {
        return 0;
    }
    return *row + 1;
}
