/*
 * Simulates time and an event loop: time is a microsecond counter that moves only when a caller
 * waits or advances it. processEventsUs() is the centre: it runs posted functions, then due
 * events, moves the counter, and runs due events again. The everyEvents() hooks run in both of
 * those passes.
 */
#include "link/virtual_clock.h"

#include <algorithm>

namespace veltrane::link {

VirtualClock::VirtualClock(std::uint32_t startTick) : m_startTick(startTick) {}

std::uint32_t VirtualClock::tickCount() {
    return m_startTick + static_cast<std::uint32_t>(m_nowUs / 1000);
}

void VirtualClock::processEvents(std::uint32_t maxSleepMs) {
    processEventsUs(std::uint64_t{std::max<std::uint32_t>(maxSleepMs, 1)} * 1000);
}

std::uint64_t VirtualClock::microsecondCount() {
    return std::uint64_t{m_startTick} * 1000 + m_nowUs;
}

void VirtualClock::processEventsUs(std::uint64_t maxSleepUs) {
    ++m_calls;
    runPosted();
    runDue();
    std::uint64_t stepUs = std::max<std::uint64_t>(maxSleepUs, 1);
    if (m_maxStepMs != 0)
        stepUs = std::min<std::uint64_t>(stepUs, std::uint64_t{m_maxStepMs} * 1000);
    // With the time at 5000, a step of 3000 and an event at 6200, the target is 6200, not 8000. An
    // event scheduled for a past time gives the present, so time never runs backwards.
    std::uint64_t target = m_nowUs + stepUs;
    // An event that falls inside the sleep wakes the loop, as a window event would.
    if (!m_scheduled.empty())
        target = std::min(target, std::max(m_scheduled.begin()->first, m_nowUs));
    m_nowUs = target;
    runDue();
}

void VirtualClock::post(std::function<void()> fn) {
    m_posted.push_back(std::move(fn));
}

void VirtualClock::runPosted() {
    while (!m_posted.empty()) {
        auto fn = std::move(m_posted.front());
        // Removed before the call, since fn may itself post and so change the vector.
        m_posted.erase(m_posted.begin());
        fn();
    }
}

void VirtualClock::postAfter(std::uint32_t ms, std::function<void()> fn) {
    m_scheduled.emplace(m_nowUs + std::uint64_t{ms} * 1000, Scheduled{std::move(fn), true});
}

void VirtualClock::runFor(std::uint32_t ms) {
    const std::uint64_t end = m_nowUs + std::uint64_t{ms} * 1000;
    while (m_nowUs < end) processEventsUs(end - m_nowUs);
    // Runs what the last step's events posted.
    runPosted();
}

void VirtualClock::advanceUs(std::uint64_t us) {
    m_nowUs += us;
}

void VirtualClock::at(std::uint64_t timeUs, std::function<void()> fn) {
    // timeUs is on the scale of nowUs(), which starts at 0 and leaves out the start tick that
    // microsecondCount() adds.
    m_scheduled.emplace(timeUs, Scheduled{std::move(fn), false});
}

void VirtualClock::everyEvents(std::function<void()> fn) {
    m_every.push_back(std::move(fn));
}

void VirtualClock::clearEvents() {
    std::erase_if(m_scheduled, [](const auto& entry) { return !entry.second.program; });
    m_every.clear();
}

void VirtualClock::runDue() {
    while (!m_scheduled.empty() && m_scheduled.begin()->first <= m_nowUs) {
        auto fn = std::move(m_scheduled.begin()->second.fn);
        m_scheduled.erase(m_scheduled.begin());
        fn();
    }
    // Copy: a hook may register further hooks.
    const auto every = m_every;
    for (const auto& fn : every) fn();
}

}  // namespace veltrane::link
