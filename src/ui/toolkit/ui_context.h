#pragma once

#include "link/drive_link.h"
#include "link/services.h"
#include "parameters/app_state.h"

namespace veltrane::ui {

// What every window controller is handed: the shared state, the link, the message boxes and
// the status lamp.
struct UiContext {
    parameters::AppState& state;
    link::DriveLink& link;
    link::MessageService& messages;
    link::StatusLamp& lamp;
};

}  // namespace veltrane::ui
