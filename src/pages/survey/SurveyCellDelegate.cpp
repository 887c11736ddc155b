/*
 * Draws signal cells as a bar with a percentage, and gives empty name cells a placeholder. The
 * kind fixed at construction decides which of the two a delegate does. Both go through
 * initStyleOption, which the base class also calls when it paints and measures, so the placeholder
 * needs no painting code of its own. Signal cells are painted in two passes: the style draws the
 * cell without its text, then the bar and label go on top.
 */
#include "pages/survey/SurveyCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "pages/survey/AccessPointTableModel.h"

namespace {

constexpr int kBarWidth = 36;
constexpr int kGap = 6;

}  // namespace

SurveyCellDelegate::SurveyCellDelegate(Kind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}

void SurveyCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (kind_ == Kind::Name && option->text.isEmpty()) {
        option->text = QString::fromLatin1(AccessPointTableModel::HiddenPlaceholder);
        option->font.setItalic(true);
        const QColor dim = option->palette.color(QPalette::PlaceholderText);
        option->palette.setColor(QPalette::Text, dim);
        // A selected row draws its text in HighlightedText, so both roles are changed to keep the
        // placeholder dim there too.
        option->palette.setColor(QPalette::HighlightedText, dim);
    }
}

void SurveyCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (kind_ != Kind::Signal) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    bool isNumber = false;
    // Text that is no number gives 0 and clears isNumber, which ends the painting after the
    // background. Numbers out of range are clamped, so "130" is drawn as 100%.
    const int percent = std::clamp(text.toInt(&isNumber), 0, 100);
    // The cell's background and selection as for any cell, then bar and text.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (!isNumber) {
        return;
    }

    painter->save();
    const QRect cell = option.rect.adjusted(4, 0, -4, 0);
    // Somewhat less than half the cell: a height of 24 gives 24 / 2 - 2 = 10. Low rows still get 6
    // pixels.
    const int barHeight = std::max(6, cell.height() / 2 - 2);
    const QRect bar(cell.left(), cell.center().y() - barHeight / 2, kBarWidth, barHeight);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Mid));
    painter->setBrush(palette.color(QPalette::Base));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1 to
    // stay within bar.
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    // The outline takes a pixel on each side, leaving 34 of the 36: 50% fills 17, 100% fills 34,
    // and 1% or 2% rounds down to nothing.
    const int filled = (bar.width() - 2) * percent / 100;
    painter->fillRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2),
                      selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect label(bar.right() + kGap, cell.top(), cell.right() - bar.right() - kGap, cell.height());
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("%1%").arg(percent));
    painter->restore();
}

QSize SurveyCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (kind_ == Kind::Signal) {
        const int text = option.fontMetrics.horizontalAdvance(QStringLiteral("100%"));
        // Must match the layout in paint: 8 is the two margins of 4, so the column needs 50 pixels
        // plus the width of the widest label, "100%".
        size.setWidth(std::max(size.width(), 8 + kBarWidth + kGap + text));
    }
    return size;
}
