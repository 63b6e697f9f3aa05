#pragma once

#include <span>

#include <QString>

#include "parameters/step_metrics.h"

namespace veltrane::parameters {

// What a capture was taken with: the gains as written to registers 0 and 1 and the step
// amplitude in amperes.
struct CaptureConditions {
    float ProportionalGain = 0.0F;
    float IntegralGain = 0.0F;
    float TestValue = 0.0F;
};

// The captured response as a CSV text: '#' header lines with the gains and the test value
// the capture was taken with and its step metrics, then "sample,amperes" and one line per
// sample. Numbers use '.' whatever the locale; amperes are exact (register value / 1024).
QString captureCsv(const CaptureConditions& conditions, std::span<const float> amperes,
                   const StepMetrics& metrics);

}  // namespace veltrane::parameters
