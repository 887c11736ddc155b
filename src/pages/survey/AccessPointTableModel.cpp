/*
 * Serves the scanned access points to Qt's views as a flat table and marks the associated network.
 * Rows arrive as a whole through setRows, and cells are looked up by field name: identifierOf
 * turns a column into a name and AccessPoint::field turns the name into the string. data() derives
 * the display, sort, font, icon and screen reader values from that one string. The association is
 * held as a BSSID text instead of a row number, so it still holds after setRows brings the same
 * network in at another row.
 */
#include "pages/survey/AccessPointTableModel.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <array>

#include "platform/toolkit/CheckMark.h"

namespace {

// Titles pair with AccessPoint::kFieldNames by position, so a field that is added or moved there
// needs the same change here.
constexpr std::array<const char*, 7> kTitles = {"SSID",           "BSSID",      "Signal",      "Channel",
                                                "Authentication", "Encryption", "Network Type"};

bool sortsAsNumber(std::string_view identifier) { return identifier == "Signal" || identifier == "Channel"; }

std::string_view identifierOf(int column) {
    return AccessPoint::kFieldNames[static_cast<std::size_t>(column)];
}

}  // namespace

AccessPointTableModel::AccessPointTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset pair has to enclose the assignment: views drop their indexes and selection and read
// everything afresh, whatever the old and new row counts are.
void AccessPointTableModel::setRows(std::vector<AccessPoint> rows) {
    beginResetModel();
    tableData_ = std::move(rows);
    endResetModel();
}

void AccessPointTableModel::clear() { setRows({}); }

int AccessPointTableModel::columnOf(std::string_view identifier) {
    for (std::size_t column = 0; column < AccessPoint::kFieldNames.size(); ++column) {
        if (AccessPoint::kFieldNames[column] == identifier) {
            return static_cast<int>(column);
        }
    }
    return -1;
}

void AccessPointTableModel::setAssociatedBssid(const QString& bssid) {
    if (bssid == associatedBssid_) {
        return;
    }
    associatedBssid_ = bssid;
    // With no rows, the last index would be at row -1 and the range would be invalid. The whole
    // table is reported because both the old and the new associated row change their look.
    if (!tableData_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::FontRole, Qt::DecorationRole, Qt::AccessibleTextRole});
    }
}

// The empty check comes first so that a row with an empty BSSID does not count as associated when
// there is no association. The row must be in range; it is not checked here.
bool AccessPointTableModel::isAssociated(int row) const {
    return !associatedBssid_.isEmpty() &&
           QString::fromStdString(tableData_[static_cast<std::size_t>(row)].BSSID) == associatedBssid_;
}

// A table has no children, so a valid parent, which is a cell, has 0 rows.
int AccessPointTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(tableData_.size());
}

int AccessPointTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(AccessPoint::kFieldNames.size());
}

QVariant AccessPointTableModel::data(const QModelIndex& index, int role) const {
    // The row indexes the vector unchecked further down, so indexes that are invalid, out of range
    // or from another model have to stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const std::string_view identifier = identifierOf(index.column());
    const std::string* field = tableData_[static_cast<std::size_t>(index.row())].field(identifier);
    if (field == nullptr) {
        return {};
    }
    const QString text = QString::fromStdString(*field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::FontRole:
        if (isAssociated(index.row())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole:
        return identifier == "SSID" && isAssociated(index.row()) ? QVariant(toolkit::checkMark()) : QVariant();
    case Qt::AccessibleTextRole: {
        // What a screen reader reads for the cell: the row's own text stays empty
        // for a hidden network, the placeholder drawn in its place is read instead.
        QString spoken = identifier == "SSID" && text.isEmpty() ? QString::fromLatin1(HiddenPlaceholder) : text;
        if (identifier == "Signal" && !text.isEmpty()) {
            spoken += QLatin1Char('%');
        }
        if (identifier == "SSID" && isAssociated(index.row())) {
            spoken += QStringLiteral(", connected");
        }
        return spoken;
    }
    case SortRole:
        if (sortsAsNumber(identifier)) {
            // Compared as text, "10" would sort before "9", hence the number. An empty or
            // unreadable text becomes -1 and sorts below 0.
            bool ok = false;
            const int number = text.toInt(&ok);
            return ok ? QVariant(number) : QVariant(-1);
        }
        return text;
    default:
        return {};
    }
}

QVariant AccessPointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kTitles.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kTitles[static_cast<std::size_t>(section)]);
    }
    if (role == Qt::InitialSortOrderRole && identifierOf(section) == "Signal") {
        return static_cast<int>(Qt::DescendingOrder);  // strongest first at the first click
    }
    if (role == IdentifierRole) {
        const std::string_view identifier = identifierOf(section);
        return QString::fromLatin1(identifier.data(), static_cast<qsizetype>(identifier.size()));
    }
    return {};
}

// Stores the text as given, without checking that it suits the column. A role other than EditRole,
// a bad index or an unknown field leaves the row untouched and returns false.
bool AccessPointTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    std::string* field = tableData_[static_cast<std::size_t>(index.row())].field(identifierOf(index.column()));
    if (field == nullptr) {
        return false;
    }
    *field = value.toString().toStdString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, SortRole});
    return true;
}
