#pragma once

#include "parameters/parameter_ranges.h"

namespace veltrane::ui::current_loop {

// The limits a box's number is brought into before anything is written. The integral gain
// has two: Enter turns 0 into 1, the step test lets 0 through.
enum class BoxLimit {
    ProportionalGain,     // at or below 0 -> 1, at or above 65535 -> 65535
    IntegralGainOnEnter,  // at or below 0 -> 1, at or above 65535 -> 65535
    IntegralGainOnTest,   // at or below 0 -> 0, at or above 65535 -> 65535
    TestValue,            // at or above 5 -> 5, then at or below 0 -> 0 (amperes)
};

inline constexpr float kMaxGain = 65535.0F;
inline constexpr float kMaxTestValue = parameters::kStepAmplitudeRange.high;

// value is the box's number as read from its text; the result is the Single the window
// keeps and shows.
float clampBoxValue(BoxLimit limit, double value);

}  // namespace veltrane::ui::current_loop
