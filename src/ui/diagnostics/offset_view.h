#pragma once

#include <cstdint>

#include <QString>

namespace veltrane::ui::diagnostics {

// The offset window's two timers.
enum class OffsetTimer {
    Timer1,  // polls the readings every 500 ms
    Timer2,  // counts towards the clear after "Stop"
};

// The controls of the offset window as its controller sees them. Boxes are named by the
// register of the reading they show.
class OffsetView {
public:
    virtual ~OffsetView() = default;

    virtual QString boxText(std::uint16_t reg) const = 0;
    virtual void setBoxText(std::uint16_t reg, const QString& text) = 0;
    // `cmdBegin`, "Read" or "Stop".
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // A timer with interval 0 never ticks, enabled or not.
    virtual void setTimer(OffsetTimer timer, bool enabled, int intervalMs) = 0;
    virtual bool timerEnabled(OffsetTimer timer) const = 0;
    virtual int timerInterval(OffsetTimer timer) const = 0;
    // A close held back while a poll was on the line may go ahead now: ask for it again,
    // from the event loop.
    virtual void reissueClose() = 0;
};

}  // namespace veltrane::ui::diagnostics
