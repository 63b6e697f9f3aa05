/*
 * Checks that the plot's tooltip names the shortcuts and then ends with the capture's metrics, or
 * with a hint when there is none.
 */
#include <gtest/gtest.h>

#include "ui/current_loop/capture_export.h"

namespace veltrane::ui::current_loop {
namespace {

TEST(PlotToolTip, NamesTheCommandsThenTheMetricsOfTheCapture) {
    StepMetrics m;
    m.overshootPercent = 9.14F;
    m.riseSamples = 27.26F;
    m.settlingSamples = 61;
    const QString tip = plotToolTip(m);
    EXPECT_TRUE(tip.contains(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(tip.contains(QStringLiteral("Ctrl+C")));
    EXPECT_TRUE(tip.contains(QStringLiteral("Ctrl+T auto-tunes")));
    EXPECT_TRUE(tip.contains(QStringLiteral("right-click for the full view")));
    // Comparing with metricsSummary ties the ending to the shared wording, so rewording the
    // summary does not break this test.
    EXPECT_TRUE(tip.endsWith(metricsSummary(m)));
    EXPECT_TRUE(plotToolTip(std::nullopt).endsWith(QStringLiteral("No capture yet: press Test.")));
}

}  // namespace
}  // namespace veltrane::ui::current_loop
