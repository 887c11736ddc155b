/*
 * Feeds the profile table from its own list of rows, which setItems replaces as a whole. The view
 * then asks data for each cell, one role at a time.
 */
#include "pages/profiles/ProfileTableModel.h"

#include "platform/toolkit/CheckMark.h"

void ProfileTableModel::setItems(std::vector<ProfileItem> items) {
    // The swap has to sit between the two reset calls; otherwise attached views would go on using
    // indexes into the old rows.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int ProfileTableModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ProfileTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProfileTableModel::data(const QModelIndex& index, int role) const {
    // Guards the vector access below. The column is not checked: any other than SsidColumn shows
    // the profile name.
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= items_.size()) {
        return {};
    }
    const ProfileItem& item = items_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        return index.column() == SsidColumn ? item.SSID : item.name;
    }
    if (role == Qt::AccessibleTextRole) {
        const QString text = index.column() == SsidColumn ? item.SSID : item.name;
        // The check mark is only a picture, so the active state is added as words for screen
        // readers.
        return item.active && index.column() == SsidColumn ? text + QStringLiteral(", active profile") : text;
    }
    if (role == Qt::DecorationRole) {
        return item.active && index.column() == SsidColumn ? QVariant(toolkit::checkMark()) : QVariant();
    }
    if (role == ActiveRole) {
        return item.active;
    }
    if (role == Qt::ToolTipRole) {
        return item.name;
    }
    return {};
}

QVariant ProfileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section == SsidColumn ? QStringLiteral("SSID") : QStringLiteral("Profile Name");
}
