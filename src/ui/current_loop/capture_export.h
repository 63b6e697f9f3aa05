#pragma once

#include <span>

#include <QString>

#include "ui/current_loop/session.h"
#include "ui/current_loop/step_metrics.h"

namespace veltrane::ui::current_loop {

// The captured response as a CSV text: '#' header lines with the gains and the test value
// the capture was taken with and its step metrics, then "sample,amperes" and one line per
// sample. Numbers use '.' whatever the locale; amperes are exact (register value / 1024).
QString captureCsv(const CaptureConditions& conditions, std::span<const float> amperes,
                   const StepMetrics& metrics);

// The picture's tooltip: the mouse and keyboard commands, and the metrics of the capture
// shown (or that there is none yet).
QString plotToolTip(const std::optional<StepMetrics>& metrics);

}  // namespace veltrane::ui::current_loop
