#pragma once

#include "link/drive_link.h"
#include "link/virtual_clock.h"
#include "parameters/app_state.h"
#include "sim/sim_port.h"
#include "support/fakes.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/tool_windows.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::testing {

// The program's shared state and link against the in-process simulated drive, on the
// virtual clock, with the port open at 38400 baud as the connection dialog leaves it.
struct Rig {
    Rig() {
        drive.open(1, QStringLiteral("38400,n,8,2"));
        app.link.BaudKilo = 38;
        // The connection's read of the set has shown a plain line and filled the set.
        link.lineOpened(link::LineEcho::Plain);
        app.ParametersKnown.fill(true);
    }
    parameters::AppState app;
    ui::ToolWindows windows;  // the one-tool-window rule's flags
    link::VirtualClock clock{1000};
    sim::SimPort drive{clock};
    RecordingMessages messages;
    RecordingLamp lamp;
    // The link tells what happens in a transaction as the windows do: in message boxes.
    ui::LinkMessages linkMessages{messages, lamp};
    link::DriveLink link{app.link, drive, clock, linkMessages};

    // What a window or a controller is given: the state, the link, the message boxes, the
    // lamp and the tool windows' flags above, one context for the rig's whole life.
    ui::UiContext& context() { return m_context; }

private:
    ui::UiContext m_context{app, link, messages, lamp, windows};
};

}  // namespace veltrane::testing
