#pragma once

#include <optional>

#include <QString>

#include "parameters/capture_csv.h"
#include "parameters/step_metrics.h"

namespace veltrane::ui::current_loop {

using parameters::captureCsv;
using parameters::computeStepMetrics;
using parameters::metricsSummary;
using parameters::StepMetrics;

// The picture's tooltip: the mouse and keyboard commands, and the metrics of the capture
// shown (or that there is none yet).
QString plotToolTip(const std::optional<StepMetrics>& metrics);

}  // namespace veltrane::ui::current_loop
