/*
 * An event filter on the whole application swallows user input aimed at one window or the controls
 * in it. Construction starts the block and destruction ends it, so the object's lifetime is the
 * blocked period.
 */
#include "ui/toolkit/input_blocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace veltrane::ui {

InputBlocker::InputBlocker(QWidget* window) : m_window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    // At shutdown the application object may already be gone, and there is then nothing to remove
    // the filter from.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool InputBlocker::isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    // Once the window is destroyed the QPointer is null and all events pass, so a blocker that
    // outlives its window does no harm.
    if (m_window == nullptr || !isUserInput(event->type()) || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf stops at window borders: a message box raised from the window is not
    // part of it and keeps its buttons.
    return widget == m_window || m_window->isAncestorOf(widget);
}

}  // namespace veltrane::ui
