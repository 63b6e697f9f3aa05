#pragma once

#include <QMdiSubWindow>
#include <QPoint>
#include <QRect>

namespace veltrane::ui::main {

// The frame around a window inside the main window.
enum class SubWindowFrame {
    Sizable,         // the window's own choice of size; moves, resizes, maximises
    Fixed,           // fixed border: no resizing, no minimise or maximise button
    FixedImmovable,  // as Fixed, and it stays where the program put it
};

// Where a window of its own size goes so that it lies inside area: no larger than the area,
// and moved in from an edge it would cross. A window that fits stays where it was.
QRect fitInside(const QRect& window, const QRect& area);

// A child window of the main window that is deleted when it closes and says so, so that the
// main window knows the window is no longer loaded.
class MdiSubWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    MdiSubWindow(QWidget* content, SubWindowFrame frame, QWidget* parent = nullptr);

    // Puts the window at pos (inside the main window's client area) and, for an immovable
    // window, keeps it there.
    void placeAt(QPoint pos);
    SubWindowFrame frame() const { return m_frame; }

Q_SIGNALS:
    // The window closed; it is deleted when control returns to the event loop.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SubWindowFrame m_frame;
    QPoint m_place;
    bool m_placed = false;
    bool m_restoring = false;
};

}  // namespace veltrane::ui::main
