#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace veltrane::ui::main {

// The product's icon, drawn rather than loaded: the face of a stepper motor with its
// mounting holes and a current step across it.
void drawProductIcon(QPainter& painter, const QRectF& area);
QPixmap productIconPixmap(int size);
// The icon in the sizes a window manager asks for.
QIcon productIcon();

}  // namespace veltrane::ui::main
