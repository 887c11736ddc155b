#pragma once
// The rows of the profile list: one ProfileItem per stored profile, in list
// order, the name beside the network and a check mark on the active profile.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "pages/profiles/ProfileItem.h"


class ProfileTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SsidColumn = 0, NameColumn = 1, ColumnCount = 2 };
    static constexpr int ActiveRole = Qt::UserRole + 1;  // true on the active profile's row

    using QAbstractTableModel::QAbstractTableModel;

    void setItems(std::vector<ProfileItem> items);
    const std::vector<ProfileItem>& items() const { return items_; }

    int rowCount(const QModelIndex& parent = {}) const override;     // numberOfRowsInTableView:
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;  // tableView:objectValueForTableColumn:row:
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProfileItem> items_;
};
