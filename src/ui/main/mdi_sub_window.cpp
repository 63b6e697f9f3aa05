#include "ui/main/mdi_sub_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>

#include "link/translation.h"
#include "ui/toolkit/window_keys.h"

namespace veltrane::ui::main {

QRect fitInside(const QRect& window, const QRect& area) {
    QRect fitted(window.topLeft(), window.size().boundedTo(area.size()));
    if (fitted.right() > area.right()) fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left()) fitted.moveLeft(area.left());
    if (fitted.top() < area.top()) fitted.moveTop(area.top());
    return fitted;
}

MdiSubWindow::MdiSubWindow(QWidget* content, SubWindowFrame frame, QWidget* parent)
    : QMdiSubWindow(parent), m_frame(frame) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (frame != SubWindowFrame::Sizable) {
        setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        // The window menu offers only Close: no size, move, minimise or maximise.
        auto* menu = new QMenu(this);
        QAction* close = menu->addAction(link::translated("ui_main", "&Close"));
        connect(close, &QAction::triggered, this, &QMdiSubWindow::close);
        setSystemMenu(menu);
    }
    setWidget(content);
    // Esc, Ctrl+W and Ctrl+F4 close it as the close box does; Return presses buttons. The
    // platform's window menu of a sizable window binds the same keys to its Close, and two
    // bindings of one key would leave the key doing nothing.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)) ||
                action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
                action->setShortcuts({});
            }
        }
    }
    InstallWindowKeys(*this, dynamic_cast<KeyMeanings*>(content), true);
}

void MdiSubWindow::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (m_frame != SubWindowFrame::Sizable && widget()) {
        // The window's client size plus the border and title bar the style draws; known
        // only once the frame sits in the area and is polished.
        const QSize client = widget()->minimumSize() == widget()->maximumSize()
                                 ? widget()->minimumSize()
                                 : widget()->sizeHint();
        setFixedSize(client.grownBy(contentsMargins()));
    }
}

void MdiSubWindow::placeAt(QPoint pos) {
    m_place = pos;
    m_placed = true;
    move(pos);
}

void MdiSubWindow::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) Q_EMIT closed();
}

void MdiSubWindow::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    if (m_frame == SubWindowFrame::FixedImmovable && m_placed && !m_restoring && pos() != m_place) {
        // Dragging, the keyboard or the area's own arranging: back to where it belongs.
        m_restoring = true;
        move(m_place);
        m_restoring = false;
    }
}

void MdiSubWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_frame == SubWindowFrame::FixedImmovable && (event->buttons() & Qt::LeftButton)) {
        event->accept();  // no dragging by the title bar
        return;
    }
    QMdiSubWindow::mouseMoveEvent(event);
}

void MdiSubWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on the title bar would maximise or shade a fixed window.
    if (m_frame != SubWindowFrame::Sizable) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseDoubleClickEvent(event);
}

}  // namespace veltrane::ui::main
