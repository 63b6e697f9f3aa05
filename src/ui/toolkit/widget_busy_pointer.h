#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/toolkit/services.h"

namespace veltrane::ui {

// The hourglass over one window (and its children that do not set a pointer of their own).
// Does nothing once the window is gone.
class WidgetBusyPointer final : public ui::BusyPointer {
public:
    explicit WidgetBusyPointer(QWidget* widget);
    void setBusy(bool busy) override;
    bool isBusy() const { return m_busy; }

private:
    QPointer<QWidget> m_widget;
    bool m_busy = false;
};

}  // namespace veltrane::ui
