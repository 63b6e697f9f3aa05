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
};

}  // namespace veltrane::link
