/*
 * Draws the scanned networks as arcs over a frequency axis, one panel per band, and turns clicks
 * and keys into row signals. The layout is worked out anew by panels() from the widget's size and
 * font; painting goes from axis units to pixels through xOf and arcRect, and rowAt goes back the
 * same way, so what is drawn and what is hit agree. Input only emits rowChosen or rowActivated,
 * and the owner answers with setSelectedRow. Call setMap before setSelectedRow, since a row
 * without an arc counts as no selection. Rows identify networks to the outside, while hues,
 * prominence and labels go by the arc's index in the map.
 */
#include "pages/survey/ChannelMapView.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "state/SharedState.h"

namespace {

constexpr double kMargin = 10.0;
constexpr double kShare24 = 0.55;  // of the height, when both bands are drawn

// Two lines of names above the tallest arcs, which a crowd has many of.
double labelLines(const QFontMetricsF& metrics) { return 2.0 * (metrics.height() + 1.0); }

// The band's title line, above the room for the names.
double titleBaseline(const auto& panel, const QFontMetricsF& metrics) {
    // Works upwards from the plot: two lines of names, then the descent of the title's letters,
    // then a gap of 2 pixels.
    return panel.plot.top() - labelLines(metrics) - metrics.descent() - 2.0;
}

QString leastUsedText(LONG channel) { return QString::fromStdString(LeastUsedText(channel)); }

QString bandTitle(ChannelBand band) {
    return band == ChannelBand::GHz2_4 ? QStringLiteral("2.4 GHz") : QStringLiteral("5 GHz");
}

// Lightness runs from 0 to 255, so 128 splits the themes in the middle.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

// The hue tells the arcs apart and stays the same in both themes; only saturation and brightness
// are adapted, paler and brighter on a dark base.
QColor arcColour(int hue, const QPalette& palette) {
    return isDark(palette) ? QColor::fromHsv(hue, 140, 240) : QColor::fromHsv(hue, 210, 170);
}

QFont labelFont(QFont font, bool bold) {
    font.setBold(bold);
    return font;
}

QString notLabelledText(std::size_t count) {
    return count == 1 ? QStringLiteral("1 more network not labelled")
                      : QStringLiteral("%1 more networks not labelled").arg(count);
}

// "2.437 GHz" for 2437000 kHz.
QString gigahertz(ULONG kHz) { return QStringLiteral("%1 GHz").arg(kHz / 1e6, 0, 'f', 3); }

}  // namespace

ChannelMapView::ChannelMapView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Channel map"));
    describe();
}

void ChannelMapView::setMap(ChannelMap map) {
    map_ = std::move(map);
    // The selection is a row number, so after a new scan it stands for whichever arc has that row
    // now. It is dropped if no arc has it, and no signal is sent for that.
    if (selected_ && arcOfRow(*selected_) == nullptr) {
        selected_.reset();
    }
    describe();
    update();
}

// Only the pointer is kept. The texts are read when a tooltip is built, so later changes in the
// model show up without another call.
void ChannelMapView::setRowTexts(const QAbstractItemModel* rows) { rows_ = rows; }

void ChannelMapView::setAssociatedBssid(std::optional<std::string> bssid) {
    if (bssid != associated_) {
        associated_ = std::move(bssid);
        update();
    }
}

// Emits nothing, so it can be called from a handler of rowChosen without starting a loop. A row
// that has no arc clears the selection.
void ChannelMapView::setSelectedRow(std::optional<std::size_t> row) {
    if (row && arcOfRow(*row) == nullptr) {
        row.reset();
    }
    if (row != selected_) {
        selected_ = row;
        describe();
        update();
    }
}

// Looks the row up by BSSID text on each call, so it follows the network when a new map gives it
// another row. The comparison is exact, including letter case and separators.
std::optional<std::size_t> ChannelMapView::associatedRow() const {
    if (!associated_) {
        return std::nullopt;
    }
    for (const auto& arc : map_.arcs) {
        if (arc.bssid == *associated_) {
            return arc.row;
        }
    }
    return std::nullopt;
}

// The pointer leads into map_.arcs and is no longer valid once setMap has replaced the map.
const ChannelArc* ChannelMapView::arcOfRow(std::size_t row) const {
    const auto found = std::find_if(map_.arcs.begin(), map_.arcs.end(), [row](const ChannelArc& a) { return a.row == row; });
    return found != map_.arcs.end() ? &*found : nullptr;
}

bool ChannelMapView::emphasised(const ChannelArc& arc) const {
    // Both right-hand sides are optionals, and an empty one is unequal to any row, so no separate
    // check is needed.
    return arc.row == selected_ || arc.row == associatedRow();
}

// Chooses where names go, band by band, and counts the arcs left without one. The wishes keep the
// order given by LabelOrder, and the positions come from the same panels and arcRect that
// paintEvent uses. Each placed label refers to its arc by index.
ChannelMapView::Labels ChannelMapView::labels() const {
    Labels out;
    const auto associated = associatedRow();
    const auto prominent = ProminentArcs(map_, selected_, associated);
    const auto order = LabelOrder(map_, prominent, selected_, associated);
    const QFontMetricsF metrics(font());
    const QFontMetricsF boldMetrics(labelFont(font(), true));
    for (const auto& panel : panels()) {
        const ChannelBand band = panel.axis->band;
        std::vector<LabelWish> wishes;
        for (const std::size_t index : order) {
            const ChannelArc& arc = map_.arcs[index];
            if (arc.band != band) {
                continue;
            }
            const QRectF shape = arcRect(panel, arc);
            const QString text = QString::fromStdString(arc.label);
            // Emphasised names are drawn bold by paintEvent and need the wider measure, or they
            // would be cut short.
            const double width = (emphasised(arc) ? boldMetrics : metrics).horizontalAdvance(text) + 2.0;
            wishes.push_back({index, shape.center().x(), shape.top(), width});
        }
        const double line = metrics.height() + 1.0;
        // The names may use the room left above the plot for them, below the band's title.
        // Lines counted from a baseline that puts a line's edge on the top of the
        // plot, so that both lines above it hold names.
        const double grid = panel.plot.top() + line * std::floor(std::max(panel.plot.height(), 0.0) / line);
        const LabelArea area{panel.plot.left(), panel.plot.right(), panel.plot.top() - 2.0 * line, grid, line, boldMetrics.horizontalAdvance(QStringLiteral("Wi…"))};
        const auto placed = PlaceLabels(wishes, area);
        // Counts the band's arcs from the map itself, so those that LabelOrder left out are
        // included among the unlabelled. The difference is unsigned and relies on PlaceLabels
        // giving an arc at most one label.
        std::size_t onBand = 0;
        for (const auto& arc : map_.arcs) {
            onBand += arc.band == band ? 1 : 0;
        }
        (band == ChannelBand::GHz2_4 ? out.unlabelled24 : out.unlabelled5) = onBand - placed.size();
        out.placed.insert(out.placed.end(), placed.begin(), placed.end());
    }
    return out;
}

// Splits the widget into one frame per band and takes the title, name and tick room off each,
// leaving the plot. With a height of 320 and a font 16 high, the area is 310 and the 2.4 GHz frame
// gets 170.5; less 20, 34 and 26, its plot is 90.5 high. In a very small widget the plot's height
// can be zero or negative. The panels point to axes inside map_, so they must not be kept across
// setMap.
std::vector<ChannelMapView::Panel> ChannelMapView::panels() const {
    const QFontMetricsF metrics(font());
    const double title = metrics.height() + 4.0;
    const double labelRoom = labelLines(metrics);
    const double tickRoom = metrics.height() + 10.0;
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);

    std::vector<Panel> out;
    const auto add = [&](const ChannelAxis& axis, double top, double height) {
        const QRectF frame(area.left(), top, area.width(), height);
        out.push_back({&axis, frame.adjusted(0, title + labelRoom, 0, -tickRoom)});
    };
    if (map_.band5) {
        const double first = area.height() * kShare24;
        add(map_.band24, area.top(), first);
        add(*map_.band5, area.top() + first, area.height() - first);
    } else {
        add(map_.band24, area.top(), area.height());
    }
    return out;
}

// Returns a pointer into the caller's vector, which must therefore outlive it; do not pass the
// result of panels() directly.
const ChannelMapView::Panel* ChannelMapView::panelOf(ChannelBand band, const std::vector<Panel>& all) const {
    for (const auto& panel : all) {
        if (panel.axis->band == band) {
            return &panel;
        }
    }
    return nullptr;
}

// Linear from the axis range to the plot's width. On an axis from 2400 to 2500 with the plot at 10
// and 600 wide, 2437 lands at 10 + 0.37 * 600 = 232. Values outside the axis are not clamped and
// land outside the plot.
double ChannelMapView::xOf(const Panel& panel, double at) const {
    const double span = panel.axis->high - panel.axis->low;
    return panel.plot.left() + (at - panel.axis->low) / span * panel.plot.width();
}

// The box stands on the baseline and its height is a percentage of the plot: a drawn height of 50
// in a plot 90 high gives 45 pixels.
QRectF ChannelMapView::arcRect(const Panel& panel, const ChannelArc& arc) const {
    const double left = xOf(panel, arc.centre - arc.halfWidth);
    const double right = xOf(panel, arc.centre + arc.halfWidth);
    const double height = DrawnHeight(arc) / 100.0 * panel.plot.height();
    return {left, panel.plot.bottom() - height, right - left, height};
}

std::optional<std::size_t> ChannelMapView::rowAt(QPointF point) const {
    for (const auto& panel : panels()) {
        // There is no upper limit, so a point above the plot yields a height over 100 and is left
        // to ArcAt to judge. A plot without height is skipped because it is divided by below.
        if (point.x() < panel.plot.left() || point.x() > panel.plot.right() || point.y() > panel.plot.bottom() ||
            panel.plot.height() <= 0.0) {
            continue;
        }
        const double span = panel.axis->high - panel.axis->low;
        const double at = panel.axis->low + (point.x() - panel.plot.left()) / panel.plot.width() * span;
        const double height = (panel.plot.bottom() - point.y()) / panel.plot.height() * 100.0;
        if (const auto row = ArcAt(map_, panel.axis->band, at, height)) {
            return row;
        }
    }
    return std::nullopt;
}

// Finds a point where rowAt would really answer with this row. It tries 25 spots, the middle and
// the upper ones first. The factor 0.8 keeps them lower in the box, from 0.72 down to 0.08 of its
// height, because the curve falls away towards the sides. The result is empty when other arcs win
// at all of these spots, even though the arc exists.
std::optional<QPointF> ChannelMapView::pointInArc(std::size_t row) const {
    const ChannelArc* arc = arcOfRow(row);
    if (arc == nullptr) {
        return std::nullopt;
    }
    const auto all = panels();
    const Panel* panel = panelOf(arc->band, all);
    if (panel == nullptr) {
        return std::nullopt;
    }
    // Smaller arcs in front may cover part of this one: look for a spot they leave free.
    const QRectF shape = arcRect(*panel, *arc);
    for (const double across : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        for (const double up : {0.9, 0.7, 0.5, 0.3, 0.1}) {
            const QPointF point(shape.left() + across * shape.width(), shape.bottom() - up * shape.height() * 0.8);
            if (rowAt(point) == row) {
                return point;
            }
        }
    }
    return std::nullopt;
}

QString ChannelMapView::toolTipFor(std::size_t row) const {
    const ChannelArc* arc = arcOfRow(row);
    if (arc == nullptr) {
        return {};
    }
    // The model may be unset or hold fewer rows than the map; the arc's own label then serves as
    // the tip.
    if (rows_ == nullptr || row >= static_cast<std::size_t>(rows_->rowCount())) {
        return QString::fromStdString(arc->label);
    }
    QStringList lines;
    const int r = static_cast<int>(row);
    for (int column = 0; column < rows_->columnCount(); ++column) {
        const QString title = rows_->headerData(column, Qt::Horizontal).toString();
        QString value = rows_->index(r, column).data().toString();
        // The additions depend on the title text shown in the header, so renaming those columns in
        // the model would drop them. The frequency comes from the arc, not from the model.
        if (title == QLatin1String("Signal")) {
            value += QStringLiteral(" %");
        } else if (title == QLatin1String("Channel")) {
            value += QStringLiteral(" (%1)").arg(gigahertz(arc->frequencyKHz));
        }
        lines << QStringLiteral("%1: %2").arg(title, value);
    }
    return lines.join(QLatin1Char('\n'));
}

QSize ChannelMapView::sizeHint() const { return {640, 320}; }

QSize ChannelMapView::minimumSizeHint() const { return {320, 200}; }

bool ChannelMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto row = rowAt(help->pos())) {
            QToolTip::showText(help->globalPos(), toolTipFor(*row), this);
        } else {
            // Over empty space a tip from an earlier arc would otherwise stay up. The event counts
            // as handled here in both cases, so the base class does not see it.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ChannelMapView::changeEvent(QEvent* event) {
    // Colours and layout are read afresh while painting, so a repaint is enough and there is
    // nothing stored to rebuild.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void ChannelMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The selection is not changed here; that waits for setSelectedRow. A press beside the
        // arcs emits nothing and leaves the selection alone.
        if (const auto row = rowAt(event->position())) {
            emit rowChosen(static_cast<int>(*row));
        }
    }
    QWidget::mousePressEvent(event);
}

// The first press of the double click has already sent rowChosen. The base class is left out on
// purpose of order: its default handler calls mousePressEvent, which would send rowChosen a second
// time.
void ChannelMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const auto row = rowAt(event->position())) {
            emit rowActivated(static_cast<int>(*row));
        }
    }
}

// Moves through the rows in KeyboardOrder and stops at both ends instead of wrapping round. Keys
// that find no use here go to the base class, so that parent widgets can still react to them.
void ChannelMapView::keyPressEvent(QKeyEvent* event) {
    const auto order = KeyboardOrder(map_);
    if (order.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto current = selected_ ? std::find(order.begin(), order.end(), *selected_) : order.end();
    const auto last = static_cast<std::ptrdiff_t>(order.size()) - 1;
    // -1 stands for no current position. Right or Down then gives -1 + 1 = 0, the first entry,
    // while Left or Up needs its own case to start at the last. With five entries, Right on
    // position 4 gives min(5, 4) and stays there.
    const std::ptrdiff_t at = current != order.end() ? current - order.begin() : -1;
    std::optional<std::ptrdiff_t> next;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        next = std::min(at + 1, last);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        next = at < 0 ? last : std::max<std::ptrdiff_t>(at - 1, 0);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a selection there is nothing to activate; next stays empty and the key is passed
        // on below.
        if (selected_) {
            emit rowActivated(static_cast<int>(*selected_));
            return;
        }
        break;
    default:
        break;
    }
    if (!next) {
        QWidget::keyPressEvent(event);
        return;
    }
    // next is a position in the order, and the signal carries the row found there.
    emit rowChosen(static_cast<int>(order[static_cast<std::size_t>(*next)]));
}

// Builds the summary for screen readers from the map and the selection, so it has to run after
// either one changes. The comparison with the old text keeps repeated scans with the same result
// from being announced again.
void ChannelMapView::describe() {
    QString text = map_.arcs.empty() ? QStringLiteral("No networks in range.")
                                     : QStringLiteral("%1 networks on their channels.").arg(map_.arcs.size());
    if (map_.leastUsed) {
        text += QLatin1Char(' ') + leastUsedText(*map_.leastUsed) + QLatin1Char('.');
    }
    if (selected_) {
        if (const ChannelArc* arc = arcOfRow(*selected_)) {
            text += QStringLiteral(" Selected: %1.").arg(QString::fromStdString(arc->label));
        }
    }
    if (text != accessibleDescription()) {
        setAccessibleDescription(text);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Paints from back to front: axes and titles, arcs, the selected outline, names, the counts of
// unlabelled networks and the focus frame. The panels are taken once and kept in `all`, because
// panelOf returns pointers into that vector.
void ChannelMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    const QFontMetricsF metrics(font());
    const auto all = panels();

    for (const auto& panel : all) {
        const double baseline = panel.plot.bottom();
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(QPointF(panel.plot.left(), titleBaseline(panel, metrics)),
                         bandTitle(panel.axis->band));
        // Quality 50 and 100, faintly, so heights can be read.
        painter.setPen(QPen(pal.color(QPalette::Mid), 1, Qt::DotLine));
        for (const double quality : {50.0, 100.0}) {
            const double y = baseline - quality / 100.0 * panel.plot.height();
            painter.drawLine(QPointF(panel.plot.left(), y), QPointF(panel.plot.right(), y));
        }
        painter.setPen(QPen(pal.color(QPalette::Text), 1));
        painter.drawLine(QPointF(panel.plot.left(), baseline), QPointF(panel.plot.right(), baseline));
        for (const auto& tick : panel.axis->ticks) {
            const double x = xOf(panel, tick.at);
            painter.drawLine(QPointF(x, baseline), QPointF(x, baseline + 3));
            const QString label = QString::fromStdString(tick.label);
            const double width = metrics.horizontalAdvance(label);
            painter.drawText(QPointF(x - width / 2, baseline + 4 + metrics.ascent()), label);
        }
        if (panel.axis->band == ChannelBand::GHz2_4 && map_.leastUsed) {
            // The channel's frequency is divided by 1000 to reach the axis's unit, as in 2437000
            // to 2437.
            const double x = xOf(panel, FrequencyByChannel(*map_.leastUsed).value_or(0) / 1000.0);
            // A triangle below the baseline with its tip up at the channel, 10 wide and 7 high.
            QPainterPath marker;
            marker.moveTo(x, baseline + 1);
            marker.lineTo(x - 5, baseline + 8);
            marker.lineTo(x + 5, baseline + 8);
            marker.closeSubpath();
            painter.fillPath(marker, pal.color(QPalette::Link));
            const QString advice = leastUsedText(*map_.leastUsed);
            painter.setPen(pal.color(QPalette::Link));
            painter.drawText(QPointF(panel.plot.right() - metrics.horizontalAdvance(advice),
                                     titleBaseline(panel, metrics)),
                             advice);
        }
    }

    if (map_.arcs.empty()) {
        painter.setPen(pal.color(QPalette::PlaceholderText));
        // front() is valid even for an empty map, since panels() adds the 2.4 GHz panel in either
        // case.
        painter.drawText(all.front().plot, Qt::AlignCenter, QStringLiteral("No networks in range"));
    }

    const auto associated = associatedRow();
    const auto prominent = ProminentArcs(map_, selected_, associated);
    const auto hues = ArcHues(map_);
    const auto named = labels();
    std::vector<bool> hasName(map_.arcs.size(), false);
    for (const auto& label : named.placed) {
        hasName[label.arc] = true;
    }
    const auto outline = [&](const Panel& panel, const ChannelArc& arc) {
        const QRectF shape = arcRect(panel, arc);
        QPainterPath path;
        path.moveTo(shape.left(), shape.bottom());
        // The ellipse's box is twice as high as the shape, so its upper half fills the shape
        // exactly. It starts at 180 degrees, the left end, and the negative sweep runs clockwise
        // over the top to the right end.
        path.arcTo(QRectF(shape.left(), shape.top(), shape.width(), shape.height() * 2), 180, -180);
        path.closeSubpath();
        return path;
    };
    // The faint ones first, so that those that can be told apart stay in front.
    for (const bool strong : {false, true}) {
        // Both passes use the same DrawingOrder and each arc is drawn in just one of them. The
        // order yields arc indexes, which is what prominent and hues are indexed by.
        for (const std::size_t index : DrawingOrder(map_)) {
            const ChannelArc& arc = map_.arcs[index];
            const Panel* panel = panelOf(arc.band, all);
            if (panel == nullptr || prominent[index] != strong) {
                continue;
            }
            const QPainterPath path = outline(*panel, arc);
            const bool selected = selected_ == arc.row;
            QColor line = selected ? pal.color(QPalette::Highlight) : arcColour(hues[index], pal);
            QColor fill = line;
            if (!strong) {
                // Outline only: hundreds of fills, however light, add up to a solid block.
                line.setAlpha(isDark(pal) ? 60 : 45);
                painter.strokePath(path, QPen(line, 0.8));
                continue;
            }
            fill.setAlpha(selected ? 130 : (isDark(pal) ? 70 : 55));
            painter.fillPath(path, fill);
            if (selected) {
                // A fill alone is too close to its neighbours' colours: a strong outline in the text colour.
                painter.strokePath(path, QPen(pal.color(QPalette::Text), 3.5));
            } else {
                // The associated network is told by a thicker line in its own hue, so it stays
                // distinct from the selected one.
                painter.strokePath(path, QPen(line, associated == arc.row ? 3.2 : 1.4));
            }
        }
    }
    // The selected arc's outline on top of everything, however many lie in front of it.
    if (const ChannelArc* arc = selected_ ? arcOfRow(*selected_) : nullptr) {
        if (const Panel* panel = panelOf(arc->band, all)) {
            painter.strokePath(outline(*panel, *arc), QPen(pal.color(QPalette::Text), 3.5));
        }
    }

    // The names last, on a veil of the background so that arcs behind them do not blur them.
    QColor veil = pal.color(QPalette::Base);
    veil.setAlpha(200);
    for (const auto& label : named.placed) {
        const ChannelArc& arc = map_.arcs[label.arc];
        const Panel* panel = panelOf(arc.band, all);
        if (panel == nullptr) {
            continue;
        }
        // The same bold rule as in labels(), so that the name fits the width reserved for it.
        const QFont font = labelFont(this->font(), emphasised(arc));
        const QFontMetricsF labelMetrics(font);
        const QRectF rect(label.rect.left, label.rect.top, label.rect.width, label.rect.height);
        const QRectF shape = arcRect(*panel, arc);
        if (rect.bottom() + 1.0 < shape.top()) {  // staggered up: a thin line down to its arc
            painter.setPen(QPen(arcColour(hues[label.arc], pal), 1.0, Qt::DotLine));
            painter.drawLine(QPointF(shape.center().x(), rect.bottom()), QPointF(shape.center().x(), shape.top()));
        }
        painter.fillRect(rect, veil);
        painter.setFont(font);
        painter.setPen(pal.color(QPalette::Text));
        // The rectangle may be narrower than the name, which is then cut with an ellipsis at its
        // end.
        const QString text = labelMetrics.elidedText(QString::fromStdString(arc.label), Qt::ElideRight, rect.width() - 1.0);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    // The loop above leaves the font of the last name set, possibly bold; the counts are measured
    // and drawn in the widget's normal font.
    painter.setFont(font());
    for (const auto& panel : all) {
        const std::size_t count = panel.axis->band == ChannelBand::GHz2_4 ? named.unlabelled24 : named.unlabelled5;
        if (count == 0) {
            continue;
        }
        // Sits on the title's line, 16 pixels after the band's name.
        const double x = panel.plot.left() + metrics.horizontalAdvance(bandTitle(panel.axis->band)) + 16.0;
        painter.setPen(pal.color(QPalette::PlaceholderText));
        painter.drawText(QPointF(x, titleBaseline(panel, metrics)), notLabelledText(count));
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Drawn one pixel inside the widget so that the frame is not clipped at the edge.
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
