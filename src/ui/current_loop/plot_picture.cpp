#include "ui/current_loop/plot_picture.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace veltrane::ui::current_loop {

int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code += kLeftButton;
    if (buttons & Qt::RightButton) code += kRightButton;
    if (buttons & Qt::MiddleButton) code += kMiddleButton;
    return code;
}

PlotPicture::PlotPicture(PictureBox& box, QWidget* parent) : QWidget(parent), m_box(box) {
    setFixedSize(kPlotWidthPx, kPlotHeightPx);
    // A move with no button held ends the dotted box, so moves are wanted without a button.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

PlotPoint PlotPicture::toPlot(QPointF position) const {
    // Whole pixels from the top left corner, mapped through the box's user scale.
    const PixelPoint pixel{std::floor(static_cast<float>(position.x())),
                           std::floor(static_cast<float>(position.y()))};
    return pixelToPlot(m_box.scale(), pixel);
}

void PlotPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_box.image());
}

void PlotPicture::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) onMouseDown(buttonCode(event->button()), toPlot(event->position()));
}

void PlotPicture::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(buttonCode(event->buttons()), toPlot(event->position()));
}

void PlotPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp) onMouseUp(buttonCode(event->button()), toPlot(event->position()));
}

}  // namespace veltrane::ui::current_loop
