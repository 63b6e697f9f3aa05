#pragma once

#include "parameters/command_rig.h"
#include "ui/main/parameter_commands.h"

namespace veltrane::testing {

// The rig with the main window's parameter commands on it.
struct MainCommandRig : CommandRig {
    RecordingBusy busy;
    ui::main::ParameterCommands commands{ui::UiContext{app, link, messages, lamp, windows}, busy};
};

}  // namespace veltrane::testing
