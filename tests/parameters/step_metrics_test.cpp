/*
 * Checks the figures worked out from a step response (overshoot, rise time and settling time),
 * their two text forms, and the CSV export that carries them with the samples. The figures are
 * optional: one that cannot be worked out stays empty, and the writers show that gap in their own
 * way. Times are counted in samples, not seconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "parameters/capture_csv.h"
#include "parameters/step_metrics.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

// A linear rise to the set-point 1 A in 10 samples, then flat: 0, 0.1, ..., 1, 1, ...
std::vector<float> linearRise() {
    std::vector<float> s(200, 1.0F);
    // Replaces the first eleven of the 200 samples; sample 10 is already the set-point.
    for (int i = 0; i <= 10; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i) / 10.0F;
    return s;
}

TEST(StepMetrics, LinearRiseWithoutOvershoot) {
    const StepMetrics m = computeStepMetrics(linearRise(), 1.0F);
    // The figures are optional, so their presence is checked before they are dereferenced.
    ASSERT_TRUE(m.overshootPercent && m.riseSamples && m.settlingSamples);
    EXPECT_FLOAT_EQ(*m.overshootPercent, 0.0F);
    EXPECT_NEAR(*m.riseSamples, 8.0F, 1e-4);  // 10 % at sample 1, 90 % at sample 9
    EXPECT_EQ(*m.settlingSamples, 10);        // 0.9 at sample 9 is outside the 5 % band
}

TEST(StepMetrics, OvershootAndRingingSettleAfterTheLastExcursion) {
    std::vector<float> s = linearRise();
    s[12] = 1.2F;   // 20 % overshoot
    s[30] = 0.94F;  // last sample outside the 5 % band
    s[31] = 0.96F;
    const StepMetrics m = computeStepMetrics(s, 1.0F);
    EXPECT_NEAR(*m.overshootPercent, 20.0F, 1e-4);
    // Settling is the sample after the last one outside 0.95 to 1.05 A. Sample 30 at 0.94 is
    // outside and sample 31 at 0.96 is inside, so the answer is 31, however long the signal was in
    // the band before.
    EXPECT_EQ(*m.settlingSamples, 31);
}

TEST(StepMetrics, RiseTimeIsInterpolatedBetweenSamples) {
    // Set-point 2 A: 10 % = 0.2 A is crossed a quarter into 1 -> 2, 90 % = 1.8 A at 5.5.
    const std::vector<float> s{0.0F, 0.1F, 0.5F, 1.0F, 1.5F, 1.7F, 1.9F, 2.0F, 2.0F};
    const StepMetrics m = computeStepMetrics(s, 2.0F);
    ASSERT_TRUE(m.riseSamples);
    // 0.2 A lies (0.2 - 0.1) / 0.4 = 0.25 past sample 1, and 1.8 A lies (1.8 - 1.7) / 0.2 = 0.5
    // past sample 5, which leaves 4.25 samples.
    EXPECT_NEAR(*m.riseSamples, 5.5F - 1.25F, 1e-4);
}

TEST(StepMetrics, FiguresThatCannotBeHadAreEmpty) {
    const std::vector<float> slow(200, 0.5F);  // never reaches 90 %, never settles
    const StepMetrics m = computeStepMetrics(slow, 1.0F);
    // Overshoot is still given for a response that stays below the set-point; only the two times
    // are missing.
    EXPECT_TRUE(m.overshootPercent.has_value());
    EXPECT_FALSE(m.riseSamples.has_value());
    EXPECT_FALSE(m.settlingSamples.has_value());

    // With a set-point of zero there is nothing to take percentages of, so all three figures are
    // empty.
    const StepMetrics none = computeStepMetrics(linearRise(), 0.0F);  // no step, no set-point
    EXPECT_FALSE(none.overshootPercent || none.riseSamples || none.settlingSamples);
    EXPECT_EQ(metricsSummary(none),
              QStringLiteral("Overshoot n/a, rise (10-90 %) n/a, settling (5 %) n/a"));
}

TEST(StepMetrics, SummaryLine) {
    // Both forms round to one decimal: 9.14 becomes 9.1 and 27.26 becomes 27.3.
    StepMetrics m;
    m.overshootPercent = 9.14F;
    m.riseSamples = 27.26F;
    m.settlingSamples = 61;
    EXPECT_EQ(
        metricsSummary(m),
        QStringLiteral("Overshoot 9.1 %, rise (10-90 %) 27.3 samples, settling (5 %) 61 samples"));
    // The plot's legend gives the same figures, shorter.
    EXPECT_EQ(metricsBrief(m), QStringLiteral("overshoot 9.1 %, rise 27.3, settling 61"));
    EXPECT_EQ(metricsBrief(StepMetrics{}), QStringLiteral("overshoot n/a, rise n/a, settling n/a"));
}

TEST(CaptureCsv, HeaderWithConditionsAndMetricsThenOneLinePerSample) {
    // Multiples of 1/1024 have an exact decimal form, and the file must hold all of it, unlike the
    // metrics, which are rounded to one decimal.
    const std::vector<float> samples{0.0F, 1.0F / 1024.0F, -2047.0F / 1024.0F, 2.5F};
    StepMetrics m;
    m.overshootPercent = 9.14F;
    // Settling is left unset on purpose of the check below: its line ends after the comma, without
    // the "n/a" used in the summary.
    m.riseSamples = 27.26F;
    const QString csv = captureCsv({1200.0F, 150.0F, 2.5F}, samples, m);
    EXPECT_EQ(csv, QStringLiteral("# Current loop step response\n"
                                  "# Proportional Gain,1200\n"
                                  "# Integral Gain,150\n"
                                  "# Test Value (A),2.5\n"
                                  "# Overshoot (%),9.1\n"
                                  "# Rise time 10-90 % (samples),27.3\n"
                                  "# Settling time 5 % (samples),\n"
                                  "sample,amperes\n"
                                  "0,0\n"
                                  "1,0.0009765625\n"
                                  "2,-1.9990234375\n"
                                  "3,2.5\n"));
}

}  // namespace
}  // namespace veltrane::parameters
