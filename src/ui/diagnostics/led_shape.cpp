/*
 * Draws one round LED and asks for a repaint only when its fill really changes.
 */
#include "ui/diagnostics/led_shape.h"

#include <QPainter>

namespace veltrane::ui::diagnostics {

LedShape::LedShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LedShape::setFill(const QColor& fill) {
    if (fill == m_fill) return;
    m_fill = fill;
    update();
}

void LedShape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(m_fill);
    // The half-pixel inset keeps the whole 1-pixel border inside the widget; otherwise its outer
    // half would be cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace veltrane::ui::diagnostics
