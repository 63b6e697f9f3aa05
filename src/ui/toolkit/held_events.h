#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "link/drive_link.h"

namespace veltrane::ui {

// A window's events that came while the link was busy (from inside a wait of this window or
// another), held back until the link is idle (DriveLink::whenIdle), at most one per kind: a
// second click on a button whose click is already held adds nothing, because the held one
// runs the same handler once the transaction has ended. The kinds are the owner's own
// numbers (a button, a box, the close).
//
// Held events run only while this object lives; it belongs to the controller whose handlers
// they call, so a window that has gone drops them.
class HeldEvents {
public:
    explicit HeldEvents(link::DriveLink& link) : m_link(link) {}
    HeldEvents(const HeldEvents&) = delete;
    HeldEvents& operator=(const HeldEvents&) = delete;

    // Holds action until the link is idle, unless an event of this kind is held already:
    // then it is dropped. True when it was taken. The kind is free again just before the
    // action runs, so the action may hold its kind anew.
    bool hold(int kind, std::function<void()> action);
    // With the link busy, holds action as hold() does and gives true: the caller's event
    // stops there. False with the link idle: the caller goes on now.
    bool heldWhileBusy(int kind, std::function<void()> action) {
        if (!m_link.isBusy()) return false;
        hold(kind, std::move(action));
        return true;
    }
    // A background poll's next turn, held until the link lets it poll
    // (DriveLink::whenMayPoll), one per kind as hold() does.
    bool holdPoll(int kind, std::function<void()> poll);
    bool isHeld(int kind) const;

private:
    link::DriveLink& m_link;
    std::vector<int> m_held;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace veltrane::ui
