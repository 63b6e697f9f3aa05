#include "ui/toolkit/mdi_frame.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace veltrane::ui {

namespace {

QMdiSubWindow* frameOf(QWidget* window) {
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

}  // namespace

void closeFrameOf(QWidget* window) {
    if (QMdiSubWindow* frame = frameOf(window)) {
        frame->close();
    } else {
        window->close();
    }
}

void closeFrameLater(QWidget* window) {
    QTimer::singleShot(0, window, [window] { closeFrameOf(window); });
}

void moveFrameOf(QWidget* window, QPoint at) {
    if (QMdiSubWindow* frame = frameOf(window)) {
        frame->move(at);
    } else {
        window->move(at);
    }
}

void fixFrameOnParentChange(QWidget* window, const QEvent* event) {
    if (event->type() != QEvent::ParentChange) return;
    QMdiSubWindow* frame = frameOf(window);
    if (frame == nullptr) return;
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    frame->setOption(QMdiSubWindow::RubberBandResize, false);
}

bool closeGoesAhead(QCloseEvent* event, bool& closing, const std::function<bool()>& mayClose,
                    SecondClose second) {
    if (closing) {
        event->setAccepted(second == SecondClose::Accepted);
        return false;
    }
    if (!mayClose()) {
        event->ignore();
        return false;
    }
    closing = true;
    event->accept();
    return true;
}

}  // namespace veltrane::ui
