#pragma once

#include "link/drive_link.h"
#include "parameters/app_state.h"
#include "ui/toolkit/services.h"
#include "ui/toolkit/tool_windows.h"

namespace veltrane::ui {

// What every window controller is handed: the shared state, the link, the message boxes, the
// status lamp and the one-tool-window rule's flags.
struct UiContext {
    parameters::AppState& state;
    link::DriveLink& link;
    ui::MessageService& messages;
    ui::StatusLamp& lamp;
    ToolWindows& windows;
};

}  // namespace veltrane::ui
