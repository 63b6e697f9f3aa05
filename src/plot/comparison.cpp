/*
 * Works out the words, pixel positions and colours of the comparison legend and finds the sample
 * under the pointer; it draws nothing itself. legendRow counts lines up from the bottom of the
 * picture, and legendGround takes its extent from the first and last of those rows, so the two
 * stay aligned. readoutAt picks the sample that readoutText puts into words.
 */
#include "plot/comparison.h"

#include <algorithm>
#include <cmath>

#include "link/translation.h"
#include "parameters/step_metrics.h"

namespace veltrane::plot {

QString captureLegend(const parameters::CaptureConditions& with, std::span<const float> amperes) {
    const parameters::StepMetrics metrics = parameters::computeStepMetrics(amperes, with.TestValue);
    return link::translated("plot", "P %1, I %2, %3 A: %4")
        .arg(QString::number(static_cast<double>(with.ProportionalGain)),
             QString::number(static_cast<double>(with.IntegralGain)),
             QString::number(static_cast<double>(with.TestValue)),
             parameters::metricsBrief(metrics));
}

LegendRow legendRow(int line, int lineCount) {
    // The last line's baseline sits a margin and the frame's two pixels above the bottom edge.
    const int lastBaseline = kPlotHeightPx - 2 - kLegendMarginPx - 2;
    const int baseline = lastBaseline - (lineCount - 1 - line) * kLegendLinePx;
    const int left = 2 + kLegendMarginPx;
    const int swatchRow = baseline - 4;
    return {{left, swatchRow},
            {left + kLegendSwatchPx, swatchRow},
            {left + kLegendSwatchPx + 4, baseline}};
}

LegendGround legendGround(int lineCount, int widestTextPx) {
    const LegendRow top = legendRow(0, lineCount);
    const LegendRow bottom = legendRow(lineCount - 1, lineCount);
    return {{top.swatchFrom.column - 3, top.textBaseline.row - kLegendTextAscentPx - 2},
            {bottom.textBaseline.column + widestTextPx + 3, bottom.textBaseline.row + 4}};
}

Rgb legendTextColor(Rgb curve) {
    // The product is computed as int, so it does not overflow a byte: 249 gives 13695 / 100 = 136.
    const auto dark = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 55 / 100); };
    return {dark(curve.red), dark(curve.green), dark(curve.blue)};
}

std::optional<SampleReadout> readoutAt(std::span<const float> samples, PlotPoint at) {
    // With no samples, size() - 1 would wrap around; a NaN would pass through clamp into lround.
    if (samples.empty() || !std::isfinite(at.x)) return std::nullopt;
    const float last = static_cast<float>(samples.size() - 1);
    const int sample = static_cast<int>(std::lround(std::clamp(at.x, 0.0F, last)));
    return SampleReadout{sample, samples[static_cast<std::size_t>(sample)]};
}

QString readoutText(const SampleReadout& readout) {
    return link::translated("plot", "Sample %1: %2 A")
        .arg(readout.sample)
        .arg(static_cast<double>(readout.amperes), 0, 'f', 3);
}

}  // namespace veltrane::plot
