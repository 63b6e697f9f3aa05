#pragma once

#include "link/drive_link.h"
#include "parameters/app_state.h"

namespace veltrane::ui {

// What every window controller is handed: the shared state and the link (which carries the
// message service and the status lamp).
struct UiContext {
    parameters::AppState& state;
    link::DriveLink& link;
};

}  // namespace veltrane::ui
