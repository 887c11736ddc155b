/*
 * Draws the signal history as lines and keeps a spoken summary of it for screen readers.
 * setHistory copies the lines, renews the description and asks for a repaint; paintEvent works
 * from that copy, so the SignalHistory itself need not stay alive. Colours and font are read at
 * each paint.
 */
#include "pages/linkstatus/SignalHistoryView.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {
// Ties the time axis to the window the history keeps. The texts "five minutes" and "5 min ago" are
// fixed and have to be changed along with it.
constexpr double kWindowSeconds = std::chrono::duration<double>(SignalHistory::kWindow).count();
}  // namespace

SignalHistoryView::SignalHistoryView(QWidget* parent) : QWidget(parent) {
    // Reachable by Tab, so a screen reader can read out how the signal went.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Signal history"));
    // lines_ is still empty here, so the description starts as "no readings."
    describe(std::nullopt);
}

void SignalHistoryView::setHistory(const SignalHistory& history) {
    lines_ = history.lines();
    // describe reads lines_, so the new lines have to be in place first.
    describe(history.latest());
    update();
}

void SignalHistoryView::describe(std::optional<int> latest) {
    // The limits start at the wrong ends of the scale, so the first reading replaces both: a
    // single 70 gives lowest 70 and highest 70.
    int lowest = 100;
    int highest = 0;
    bool any = false;
    for (const auto& line : lines_) {
        for (const auto& point : line) {
            lowest = std::min(lowest, point.quality);
            highest = std::max(highest, point.quality);
            any = true;
        }
    }
    QString text = QStringLiteral("Signal quality over the last five minutes: ");
    if (!any) {
        text += QStringLiteral("no readings.");
    } else {
        text += QStringLiteral("lowest %1, highest %2").arg(lowest).arg(highest);
        text += latest ? QStringLiteral(", now %1.").arg(*latest) : QStringLiteral(", no reading now.");
    }
    // Compared first, so a refresh that leaves the summary as it was does not notify the screen
    // reader.
    if (text != accessibleDescription()) {
        setAccessibleDescription(text);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QSize SignalHistoryView::sizeHint() const { return {360, 110}; }

QSize SignalHistoryView::minimumSizeHint() const { return {200, 60}; }

void SignalHistoryView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void SignalHistoryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QFontMetricsF metrics(font());
    painter.fillRect(rect(), pal.color(QPalette::Base));

    // The bottom margin leaves room for the two time labels under the axis.
    const QRectF plot = QRectF(rect()).adjusted(4, metrics.height() / 2 + 2, -4, -(metrics.height() + 4));
    // The newest refresh lies at the right edge: 0 s is the right end, 150 s the middle and 300 s
    // the left end.
    const auto xOf = [&plot](double secondsAgo) { return plot.right() - secondsAgo / kWindowSeconds * plot.width(); };
    // Widget coordinates grow downwards, so the quality is taken off the bottom: 100 is the top of
    // the plot.
    const auto yOf = [&plot](int quality) { return plot.bottom() - quality / 100.0 * plot.height(); };

    painter.setPen(QPen(pal.color(QPalette::Mid), 1, Qt::DotLine));
    for (const int quality : {50, 100}) {
        painter.drawLine(QPointF(plot.left(), yOf(quality)), QPointF(plot.right(), yOf(quality)));
    }
    painter.setPen(QPen(pal.color(QPalette::Text), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // drawText places the baseline, so the ascent is added to keep the whole label below the axis.
    const double textY = plot.bottom() + 2 + metrics.ascent();
    painter.drawText(QPointF(plot.left(), textY), QStringLiteral("5 min ago"));
    const QString now = QStringLiteral("now");
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(now), textY), now);

    const QColor colour = pal.color(QPalette::Highlight);
    for (const auto& line : lines_) {
        // A path of one point has no segment to stroke, so a lone reading is drawn as a dot.
        // SignalHistory::lines gives no empty line, so front() is valid.
        if (line.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(xOf(line.front().secondsAgo), yOf(line.front().quality)), 2.0, 2.0);
            continue;
        }
        QPainterPath path;
        path.moveTo(xOf(line.front().secondsAgo), yOf(line.front().quality));
        for (std::size_t i = 1; i < line.size(); ++i) {
            path.lineTo(xOf(line[i].secondsAgo), yOf(line[i].quality));
        }
        // strokePath draws with its own pen and does not fill, so a brush left over from a dot
        // does not colour the area under the line.
        painter.strokePath(path, QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    // Drawn last, so the plot does not cover the focus frame.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
