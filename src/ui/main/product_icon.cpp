/*
 * Paints the icon from plain shapes on a grid of 64 by 64 units, scaled to whatever area the
 * caller gives. Shapes go down from back to front, so the order of the calls decides what covers
 * what. productIcon collects one pixmap for each size, and each is drawn afresh, not resized from
 * another.
 */
#include "ui/main/product_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace veltrane::ui::main {

void drawProductIcon(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    // The origin is moved before scaling, so the offset stays in the caller's units. In an area of
    // 128 by 128 one grid unit becomes 2; pen widths scale as well.
    painter.scale(area.width() / 64.0, area.height() / 64.0);

    // The motor's square flange.
    QLinearGradient flange(0, 0, 0, 64);
    flange.setColorAt(0.0, QColor(70, 96, 140));
    flange.setColorAt(1.0, QColor(28, 44, 76));
    painter.setPen(QPen(QColor(20, 30, 52), 1.5));
    painter.setBrush(flange);
    painter.drawRoundedRect(QRectF(3, 3, 58, 58), 9, 9);

    // Four mounting holes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(14, 22, 40));
    for (const QPointF hole :
         {QPointF(12, 12), QPointF(52, 12), QPointF(12, 52), QPointF(52, 52)}) {
        painter.drawEllipse(hole, 3.2, 3.2);
    }

    // The round face with its shaft.
    painter.setPen(QPen(QColor(205, 215, 230), 2.5));
    painter.setBrush(QColor(46, 66, 104));
    painter.drawEllipse(QPointF(32, 32), 19, 19);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(215, 222, 235));
    painter.drawEllipse(QPointF(32, 32), 4.5, 4.5);

    // A current step with its overshoot, the picture the tuning is all about.
    QPainterPath step;
    // y grows downwards, so the line from 42 to 22 is the rise; the curve passes above 25 and then
    // settles there.
    step.moveTo(14, 42);
    step.lineTo(24, 42);
    step.lineTo(26, 22);
    step.cubicTo(28, 17, 31, 21, 33, 24);
    step.cubicTo(36, 27, 40, 25, 44, 25);
    step.lineTo(50, 25);
    // Without this the open path would be filled with the shaft's brush.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 170, 40), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(step);
    painter.restore();
}

QPixmap productIconPixmap(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawProductIcon(painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon productIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(productIconPixmap(size));
    return icon;
}

}  // namespace veltrane::ui::main
