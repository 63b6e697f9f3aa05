#pragma once

#include <cstdint>
#include <functional>

namespace veltrane::link {

// The system tick and the window events, as the link's waits see them. The program uses
// the Qt event loop; tests use VirtualClock, where waiting costs no real time.
class WaitHost {
public:
    virtual ~WaitHost() = default;

    // Milliseconds since some start; wraps around at 2^32.
    virtual std::uint32_t tickCount() = 0;

    // Processes pending window events. When none are pending it may sleep in the event
    // loop, but not longer than maxSleepMs, so a wait never spins a core.
    virtual void processEvents(std::uint32_t maxSleepMs) = 0;

    // Runs fn from the event loop soon, after the code that posted it has returned.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn from the event loop once ms milliseconds have passed: a timer, for work that
    // must wait without holding the line (a blinking LED waits, but carries no data).
    virtual void postAfter(std::uint32_t ms, std::function<void()> fn) = 0;

    // Microseconds on the same clock as tickCount (without its wrap-around), for waits
    // shorter than a tick: the line's 3.5-character gap at 38400 baud is about 1 ms.
    virtual std::uint64_t microsecondCount() { return std::uint64_t{tickCount()} * 1000; }
    // As processEvents, with the sleep limit in microseconds.
    virtual void processEventsUs(std::uint64_t maxSleepUs) {
        processEvents(static_cast<std::uint32_t>((maxSleepUs + 999) / 1000));
    }
};

}  // namespace veltrane::link
