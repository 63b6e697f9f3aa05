#pragma once

#include <functional>

#include <QWidget>

#include "plot/picture_box.h"
#include "ui/current_loop/plot_names.h"

namespace veltrane::ui::current_loop {

using plot::PictureBox;

// Picture1: shows the picture box's image 1:1 and reports mouse events in plot
// coordinates of the box's current scale, with the buttons numbered 1 left, 2 right,
// 4 middle (a move reports the sum of the buttons held).
class PlotPicture final : public QWidget {
public:
    PlotPicture(PictureBox& box, QWidget* parent);

    std::function<void(int button, PlotPoint at)> onMouseDown;
    std::function<void(int buttons, PlotPoint at)> onMouseMove;
    std::function<void(int button, PlotPoint at)> onMouseUp;
    // The plot's context menu is asked for: Shift with the right button (the right button
    // alone is the full view), the Menu key or Shift+F10. at is where it should open.
    std::function<void(QPoint at)> onContextMenu;

    // A mouse position in pixels, as plot coordinates of the box's current scale.
    PlotPoint toPlot(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PictureBox& m_box;
};

// True for a press that asks for the plot's context menu rather than being a plot click.
bool isContextMenuPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// Qt's buttons as the picture numbers them: left 1, right 2, middle 4, summed.
int buttonCode(Qt::MouseButtons buttons);

}  // namespace veltrane::ui::current_loop
