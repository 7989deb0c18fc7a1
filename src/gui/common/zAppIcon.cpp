/*
 * Draws the icon in code, a blue speech bubble with a white letter, once for each size so that
 * small ones stay sharp.
 */
#include "gui/common/zAppIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon AppIcon() {
  QIcon Icon;
  for (int Size : {16, 22, 24, 32, 48, 64}) {
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0, 128, 255));
    const qreal S = Size;
    // The bubble's bottom is at 0.74 of the size and the tail starts at 0.7, so they overlap
    // without a gap.
    Painter.drawRoundedRect(QRectF(S * 0.05, S * 0.08, S * 0.9, S * 0.66), S * 0.15, S * 0.15);
    QPolygonF Tail;
    Tail << QPointF(S * 0.25, S * 0.7) << QPointF(S * 0.2, S * 0.95) << QPointF(S * 0.5, S * 0.72);
    Painter.drawPolygon(Tail);
    Painter.setPen(Qt::white);
    QFont Font;
    Font.setBold(true);
    Font.setPixelSize(static_cast<int>(S * 0.5));
    Painter.setFont(Font);
    Painter.drawText(QRectF(S * 0.05, S * 0.08, S * 0.9, S * 0.66), Qt::AlignCenter, QStringLiteral("Q"));
    // Painting must end before the icon shares the pixmap.
    Painter.end();
    Icon.addPixmap(Picture);
  }
  return Icon;
}
