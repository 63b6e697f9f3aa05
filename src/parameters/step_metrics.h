#pragma once

#include <optional>
#include <span>

#include <QString>

namespace veltrane::parameters {

// Settling band: the response counts as settled once it stays within 5 % of the set-point.
inline constexpr float kSettlingBand = 0.05F;

// How a captured step response met its set-point. Times are in samples (capture periods);
// an empty value means the figure cannot be had from this capture (no set-point, never
// reached 90 %, never settled within the capture).
struct StepMetrics {
    std::optional<float> overshootPercent;  // (peak - set-point) / set-point x 100, at least 0
    std::optional<float> riseSamples;       // from 10 % to 90 % of the set-point, interpolated
    std::optional<int> settlingSamples;     // first sample from which all stay in the band
};

// samples in amperes; setPoint is the step amplitude the capture was taken with.
StepMetrics computeStepMetrics(std::span<const float> samples, float setPoint);

// One line for the user: "Overshoot 9.1 %, rise (10-90 %) 27.3 samples, settling (5 %)
// 61 samples"; a figure that cannot be had reads "n/a".
QString metricsSummary(const StepMetrics& metrics);
// The same figures, short enough for one line of the plot's legend: "overshoot 9.1 %,
// rise 27.3, settling 61" (samples); a figure that cannot be had reads "n/a".
QString metricsBrief(const StepMetrics& metrics);

}  // namespace veltrane::parameters
