#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "link/wait_host.h"

namespace veltrane::link {

// A clock for tests: waiting advances time at once. Events scheduled with at() or
// registered with everyEvents() run inside processEvents, exactly where window events
// would run in the program: inside the link's waits.
class VirtualClock final : public WaitHost {
public:
    explicit VirtualClock(std::uint32_t startTick = 0);

    std::uint32_t tickCount() override;
    // Runs due events, then advances time by maxSleepMs (at most maxStepMs(), and never past
    // the next scheduled event), then runs the events that became due.
    void processEvents(std::uint32_t maxSleepMs) override;
    // The same clock to the microsecond: waiting for input or for the line's character gap
    // lands exactly on the time a byte arrives or the gap ends.
    std::uint64_t microsecondCount() override;
    // As processEvents, advancing time by maxSleepUs (at least 1 us).
    void processEventsUs(std::uint64_t maxSleepUs) override;
    // Posted functions run at the start of the next processEvents, or at runPosted().
    void post(std::function<void()> fn) override;
    // The program's timers: fn runs at the first processEvents ms or more from now. Unlike
    // the test's own events, clearEvents() leaves them.
    void postAfter(std::uint32_t ms, std::function<void()> fn) override;
    // What the program's event loop does once a handler has returned: run what was posted,
    // without letting time pass.
    void runPosted();

    std::uint64_t nowUs() const { return m_nowUs; }
    void advanceUs(std::uint64_t us);
    void advanceMs(std::uint32_t ms) { advanceUs(std::uint64_t{ms} * 1000); }
    // The event loop with nothing else to do for ms: what is posted and scheduled runs as
    // time passes.
    void runFor(std::uint32_t ms);

    // fn runs at the first processEvents at or after timeUs.
    void at(std::uint64_t timeUs, std::function<void()> fn);
    // fn runs on every processEvents call, as a timer or a restless user would.
    void everyEvents(std::function<void()> fn);
    void clearEvents();  // the test's events; what the program posted stays

    // Largest step of one processEvents call; 0 means no limit. A limit of 1 walks a wait
    // tick by tick.
    void setMaxStepMs(std::uint32_t ms) { m_maxStepMs = ms; }
    std::uint64_t processEventsCalls() const { return m_calls; }

private:
    void runDue();

    std::uint32_t m_startTick;
    std::uint64_t m_nowUs = 0;
    std::uint32_t m_maxStepMs = 0;
    std::uint64_t m_calls = 0;
    struct Scheduled {
        std::function<void()> fn;
        bool program = false;  // postAfter, not at()
    };
    std::multimap<std::uint64_t, Scheduled> m_scheduled;
    std::vector<std::function<void()>> m_every;
    std::vector<std::function<void()>> m_posted;
};

}  // namespace veltrane::link
