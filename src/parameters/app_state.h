#pragma once

#include <array>

#include <QString>

#include "link/link_state.h"

namespace veltrane::parameters {

inline constexpr int kParameterCount = 16;

// The state the whole program shares: the link record and the in-memory parameter set. One
// object, made at start-up and handed to every controller.
struct AppState {
    link::LinkState link;

    // The drive's sixteen stored parameters in register order 0, 1, 31, 32, 64, 65, 68, 69,
    // 72, 73, 78, 79, 80, 153, 255, 33. Entry 2 holds amperes, the others register values.
    std::array<float, kParameterCount> DriveParameters{};
    // Display names, each ending in one blank ("Proportional Gain ").
    std::array<QString, kParameterCount> ParameterNames;
    // Which entries of DriveParameters hold a value read from the drive or loaded from a
    // parameter file since the port was last opened. The others hold whatever the program
    // had before (zeros after the start), which no whole-set write may send as the set.
    std::array<bool, kParameterCount> ParametersKnown{};
};

}  // namespace veltrane::parameters
