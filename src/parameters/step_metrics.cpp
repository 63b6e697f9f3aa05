/*
 * Derives overshoot, rise time and settling time from a sampled step response and words them for
 * the user. computeStepMetrics leaves a figure empty when the samples do not yield it, and the two
 * text functions turn each empty figure into "n/a". Times are counted in samples throughout, with
 * no conversion to seconds.
 */
#include "parameters/step_metrics.h"

#include "link/translation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace veltrane::parameters {

namespace {

// Where the response first reaches level, in samples, interpolated between the two samples
// around the crossing; a response that starts at or above level crosses at 0.
std::optional<float> firstCrossing(std::span<const float> samples, float level) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < level) continue;
        if (i == 0) return 0.0F;
        const float before = samples[i - 1];
        const float step = samples[i] - before;
        // The sample before lies below level, so with 0.8 at index 4, 1.0 at index 5 and level 0.9
        // the crossing is 4.5. The test on step guards the division.
        const float fraction = step > 0.0F ? (level - before) / step : 1.0F;
        return static_cast<float>(i - 1) + fraction;
    }
    return std::nullopt;
}

QString orNotAvailable(const std::optional<float>& value, int decimals, const QString& unit) {
    return value ? QString::number(static_cast<double>(*value), 'f', decimals) + unit
                 : link::translated("parameters", "n/a");
}

}  // namespace

StepMetrics computeStepMetrics(std::span<const float> samples, float setPoint) {
    StepMetrics metrics;
    // Written as a negation so that a NaN set-point is turned away too, along with zero and
    // negative ones that would spoil the division below.
    if (samples.empty() || !(setPoint > 0.0F)) return metrics;

    const float peak = *std::max_element(samples.begin(), samples.end());
    metrics.overshootPercent = std::max(0.0F, (peak - setPoint) / setPoint * 100.0F);

    const auto t10 = firstCrossing(samples, 0.1F * setPoint);
    const auto t90 = firstCrossing(samples, 0.9F * setPoint);
    // The 10 % level is crossed no later than the 90 % level, so the rise is not negative; a
    // response starting above both gives 0.
    if (t10 && t90) metrics.riseSamples = *t90 - *t10;

    const float band = kSettlingBand * setPoint;
    std::size_t settled = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Ends as the index after the last sample outside the band: if that is sample 2 of 0..4,
        // settling is 3. When the final sample is outside, it equals the size and the figure stays
        // empty.
        if (std::fabs(samples[i] - setPoint) > band) settled = i + 1;
    }
    if (settled < samples.size()) metrics.settlingSamples = static_cast<int>(settled);
    return metrics;
}

QString metricsSummary(const StepMetrics& metrics) {
    const QString samples = link::translated("parameters", " samples");
    const QString settling = metrics.settlingSamples
                                 ? QString::number(*metrics.settlingSamples) + samples
                                 : link::translated("parameters", "n/a");
    return link::translated("parameters", "Overshoot %1, rise (10-90 %) %2, settling (%3 %) %4")
        .arg(orNotAvailable(metrics.overshootPercent, 1, QStringLiteral(" %")),
             orNotAvailable(metrics.riseSamples, 1, samples),
             QString::number(static_cast<int>(kSettlingBand * 100.0F + 0.5F)), settling);
}

QString metricsBrief(const StepMetrics& metrics) {
    const QString settling = metrics.settlingSamples ? QString::number(*metrics.settlingSamples)
                                                     : link::translated("parameters", "n/a");
    return link::translated("parameters", "overshoot %1, rise %2, settling %3")
        .arg(orNotAvailable(metrics.overshootPercent, 1, QStringLiteral(" %")),
             orNotAvailable(metrics.riseSamples, 1, QString()), settling);
}

}  // namespace veltrane::parameters
