#pragma once

#include <cstdint>

#include "link/drive_link.h"
#include "link/virtual_clock.h"
#include "support/fakes.h"
#include "support/scripted_port.h"
#include "ui/toolkit/link_messages.h"

namespace veltrane::testing {

// The link against a port whose replies the test writes, on the virtual clock: at 38 kbaud on
// a plain line, as the connection's read of the set leaves it. What the link tells goes into
// message boxes and the lamp, as in the windows.
struct ScriptedLink {
    explicit ScriptedLink(std::uint32_t startTick = 5000) : clock(startTick) {
        state.BaudKilo = 38;
        link.lineOpened(link::LineEcho::Plain);
    }

    link::LinkState state;
    link::VirtualClock clock;
    ScriptedPort port{clock};
    RecordingMessages messages;
    RecordingLamp lamp;
    ui::LinkMessages listener{messages, lamp};
    link::DriveLink link{state, port, clock, listener};
};

}  // namespace veltrane::testing
