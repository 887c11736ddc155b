#pragma once
// How the survey table draws two of its columns: the signal as a small bar
// with its percentage beside it, and a hidden network's empty name as a dimmed
// placeholder. The cells' texts stay the rows' own; only the drawing differs.
#include <QStyledItemDelegate>

class SurveyCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Signal, Name };
    SurveyCellDelegate(Kind kind, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Kind kind_;
};
