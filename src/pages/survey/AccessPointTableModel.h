#pragma once
// The survey table's data source: one row per AccessPoint, one column per
// AccessPoint field, each column identified by the field's name.
#include <QAbstractTableModel>
#include <vector>

#include "pages/survey/AccessPoint.h"

class AccessPointTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column's field name (QString), as the table's columns are identified.
    static constexpr int IdentifierRole = Qt::UserRole;
    // What the column sorts by: numbers for signal and channel, text otherwise.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit AccessPointTableModel(QObject* parent = nullptr);

    void setRows(std::vector<AccessPoint> rows);
    void clear();
    const std::vector<AccessPoint>& rows() const { return tableData_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<AccessPoint> tableData_;
};
