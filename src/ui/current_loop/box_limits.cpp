#include "ui/current_loop/box_limits.h"

#include <algorithm>
#include <limits>

namespace veltrane::ui::current_loop {

namespace {

// The box's number becomes a Single first; beyond the Single range it saturates rather than
// leaving the range of the conversion.
float toSingle(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

}  // namespace

float clampBoxValue(BoxLimit limit, double value) {
    float v = toSingle(value);
    switch (limit) {
        case BoxLimit::ProportionalGain:
        case BoxLimit::IntegralGainOnEnter:
            if (v <= 0.0F) v = 1.0F;
            if (v >= kMaxGain) v = kMaxGain;
            return v;
        case BoxLimit::IntegralGainOnTest:
            if (v <= 0.0F) v = 0.0F;
            if (v >= kMaxGain) v = kMaxGain;
            return v;
        case BoxLimit::TestValue:
            if (v >= kMaxTestValue) v = kMaxTestValue;
            if (v <= 0.0F) v = 0.0F;
            return v;
    }
    return v;
}

}  // namespace veltrane::ui::current_loop
