#include "ui/current_loop/plot_picture.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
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

bool isContextMenuPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    return button == Qt::RightButton && (modifiers & Qt::ShiftModifier);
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
    if (isContextMenuPress(event->button(), event->modifiers())) {
        if (onContextMenu) onContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (onMouseDown) onMouseDown(buttonCode(event->button()), toPlot(event->position()));
}

void PlotPicture::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(buttonCode(event->buttons()), toPlot(event->position()));
}

void PlotPicture::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        if (onContextMenu) onContextMenu(mapToGlobal(rect().center()));
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlotPicture::contextMenuEvent(QContextMenuEvent* event) {
    // The platform's own context-menu request: from the keyboard it opens the menu; from the
    // mouse it follows a right press, which has already been the full view or, with Shift,
    // opened the menu.
    if (event->reason() == QContextMenuEvent::Keyboard && onContextMenu)
        onContextMenu(mapToGlobal(rect().center()));
    event->accept();
}

void PlotPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (isContextMenuPress(event->button(), event->modifiers())) return;
    if (onMouseUp) onMouseUp(buttonCode(event->button()), toPlot(event->position()));
}

}  // namespace veltrane::ui::current_loop
