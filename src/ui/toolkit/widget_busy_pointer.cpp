/*
 * Sets or clears a wait cursor on one widget and remembers the state.
 */
#include "ui/toolkit/widget_busy_pointer.h"

namespace veltrane::ui {

WidgetBusyPointer::WidgetBusyPointer(QWidget* widget) : m_widget(widget) {}

void WidgetBusyPointer::setBusy(bool busy) {
    // Recorded before the null check, so isBusy() follows even once the widget is gone.
    m_busy = busy;
    if (!m_widget) return;
    if (busy) {
        m_widget->setCursor(Qt::WaitCursor);
    } else {
        m_widget->unsetCursor();
    }
}

}  // namespace veltrane::ui
