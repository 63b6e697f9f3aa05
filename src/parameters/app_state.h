#pragma once

#include <array>

#include <QString>

#include "link/link_state.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

// The state the whole program shares: the link record and the in-memory parameter set. One
// object, made at start-up and handed to every controller.
struct AppState {
    link::LinkState link;

    // The drive's stored parameters in the order of the register map's table
    // (kStoredParameters). The current holds amperes, the others register values.
    std::array<float, kParameterCount> DriveParameters{};
    // Display names, each ending in one blank ("Proportional Gain ").
    std::array<QString, kParameterCount> ParameterNames;
    // Which entries of DriveParameters hold a value read from the drive or loaded from a
    // parameter file since the port was last opened. The others hold whatever the program
    // had before (zeros after the start), which no whole-set write may send as the set.
    std::array<bool, kParameterCount> ParametersKnown{};
};

}  // namespace veltrane::parameters
