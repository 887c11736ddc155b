#include "pages/survey/AccessPointTableModel.h"

#include <array>

namespace {

constexpr std::array<const char*, 7> kTitles = {"SSID",           "BSSID",      "Signal",      "Channel",
                                                "Authentication", "Encryption", "Network Type"};

bool sortsAsNumber(std::string_view identifier) { return identifier == "Signal" || identifier == "Channel"; }

std::string_view identifierOf(int column) {
    return AccessPoint::kFieldNames[static_cast<std::size_t>(column)];
}

}  // namespace

AccessPointTableModel::AccessPointTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void AccessPointTableModel::setRows(std::vector<AccessPoint> rows) {
    beginResetModel();
    tableData_ = std::move(rows);
    endResetModel();
}

void AccessPointTableModel::clear() { setRows({}); }

int AccessPointTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(tableData_.size());
}

int AccessPointTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(AccessPoint::kFieldNames.size());
}

QVariant AccessPointTableModel::data(const QModelIndex& index, int role) const {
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
    case SortRole:
        if (sortsAsNumber(identifier)) {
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
    if (role == IdentifierRole) {
        const std::string_view identifier = identifierOf(section);
        return QString::fromLatin1(identifier.data(), static_cast<qsizetype>(identifier.size()));
    }
    return {};
}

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
