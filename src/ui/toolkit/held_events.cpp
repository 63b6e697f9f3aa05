#include "ui/toolkit/held_events.h"

#include <algorithm>
#include <utility>

namespace veltrane::ui {

bool HeldEvents::hold(int kind, std::function<void()> action) {
    if (isHeld(kind)) return false;
    m_held.push_back(kind);
    m_link.whenIdle(m_alive, [this, kind, action = std::move(action)] {
        std::erase(m_held, kind);
        action();
    });
    return true;
}

bool HeldEvents::holdPoll(int kind, std::function<void()> poll) {
    if (isHeld(kind)) return false;
    m_held.push_back(kind);
    m_link.whenMayPoll(m_alive, [this, kind, poll = std::move(poll)] {
        std::erase(m_held, kind);
        poll();
    });
    return true;
}

bool HeldEvents::isHeld(int kind) const {
    return std::find(m_held.begin(), m_held.end(), kind) != m_held.end();
}

}  // namespace veltrane::ui
