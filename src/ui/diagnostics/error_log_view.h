#pragma once

#include "ui/diagnostics/error_log_layout.h"

namespace veltrane::ui::diagnostics {

// The controls of the error log window as its controller sees them: the LEDs `Shape1(0..159)`
// and `Timer1`, the blink timer.
class ErrorLogView {
public:
    virtual ~ErrorLogView() = default;

    virtual void setLedColour(int index, LedColour colour) = 0;
    virtual LedColour ledColour(int index) const = 0;
    virtual void setLedVisible(int index, bool visible) = 0;
    // Every control stops taking input; only closing is left.
    virtual void disableWindow() = 0;
    virtual void startBlinkTimer(int intervalMs) = 0;
    virtual void stopBlinkTimer() = 0;
    // Closes the window, from the event loop rather than from inside the code that asks.
    virtual void closeWindow() = 0;
};

}  // namespace veltrane::ui::diagnostics
