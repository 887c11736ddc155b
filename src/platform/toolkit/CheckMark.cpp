#include "platform/toolkit/CheckMark.h"

#include <QPainter>
#include <QPixmap>

namespace toolkit {

// Drawn rather than taken from the style: some styles have no such icon.
const QIcon& checkMark() {
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        painter.end();
        return QIcon(pixmap);
    }();
    return icon;
}

}  // namespace toolkit
