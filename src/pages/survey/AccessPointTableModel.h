#pragma once
// The survey table's data source: one row per AccessPoint, one column per
// AccessPoint field, each column identified by the field's name.
#include <QAbstractTableModel>
#include <string_view>
#include <vector>

#include "surveydata/AccessPoint.h"

class AccessPointTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column's field name (QString), as the table's columns are identified.
    static constexpr int IdentifierRole = Qt::UserRole;
    // What the column sorts by: numbers for signal and channel, text otherwise.
    static constexpr int SortRole = Qt::UserRole + 1;
    // Drawn, dimmed, where a hidden network's name would be; never the row's text.
    static constexpr const char* HiddenPlaceholder = "(hidden network)";

    explicit AccessPointTableModel(QObject* parent = nullptr);

    void setRows(std::vector<AccessPoint> rows);
    void clear();
    const std::vector<AccessPoint>& rows() const { return tableData_; }

    // The row whose BSSID text is `bssid` is drawn as the network the card is
    // associated with (bold, with a check mark by its name); empty for none.
    void setAssociatedBssid(const QString& bssid);
    const QString& associatedBssid() const { return associatedBssid_; }
    // The column showing `identifier`, -1 for none.
    static int columnOf(std::string_view identifier);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool isAssociated(int row) const;

    std::vector<AccessPoint> tableData_;
    QString associatedBssid_;
};
