#pragma once

#include <cstdint>
#include <optional>

#include "parameters/capture_csv.h"
#include "ui/current_loop/plot_names.h"

namespace veltrane::ui::current_loop {

// The window's working values. They live for the whole run of the program and keep their
// contents when the window is closed and opened again.
struct WorkingValues {
    float ProportionalGain = 0.0F;  // last gain read from or written to register 0 here
    float IntegralGain = 0.0F;      // last gain read from or written to register 1 here
    float TestValue = 0.0F;         // step amplitude in amperes, 0 to 5
    std::int16_t SampleCount = 0;   // samples of a capture; 200 after every successful test
};

// What a capture was taken with, for the exported file.
using parameters::CaptureConditions;

// Everything of the current-loop window that outlives the window: the working values, the
// last capture with its zoom history, and what that capture was taken with.
struct CurrentLoopSession {
    WorkingValues values;
    ResponsePlot plot;
    std::optional<CaptureConditions> capturedWith;
};

// The program's one session, from its first use to the end of the run. The window is made
// by the main window's factory from the UiContext alone and is destroyed when it closes, so
// what must survive it lives here; tests make sessions of their own.
CurrentLoopSession& programSession();

}  // namespace veltrane::ui::current_loop
