#pragma once

#include <QElapsedTimer>

#include "link/wait_host.h"

namespace veltrane::link {

// Waits in a nested Qt event loop with a precise single-shot timer for the rest of the wait.
class QtWaitHost final : public WaitHost {
public:
    QtWaitHost();
    std::uint32_t tickCount() override;
    void processEvents(std::uint32_t maxSleepMs) override;
    void post(std::function<void()> fn) override;
    void postAfter(std::uint32_t ms, std::function<void()> fn) override;
    std::uint64_t microsecondCount() override;
    // Sleeps shorter than a millisecond (the line's character gap) are not left to a timer,
    // which counts whole milliseconds: pending events are handled, then the thread sleeps.
    void processEventsUs(std::uint64_t maxSleepUs) override;

private:
    QElapsedTimer m_elapsed;
};

}  // namespace veltrane::link
