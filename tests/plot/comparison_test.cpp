#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "parameters/step_metrics.h"
#include "plot/comparison.h"
#include "plot/print.h"
#include "plot/recording_canvas.h"
#include "plot/response_plot.h"

namespace veltrane::plot {
namespace {

using test::RecordingCanvas;
using Kind = RecordingCanvas::Kind;
using parameters::CaptureConditions;

// A first-order rise to 1 A whose speed grows with the test number, so that every capture
// has a curve of its own.
std::vector<std::int16_t> rise(int number) {
    std::vector<std::int16_t> values(200);
    for (int i = 0; i < 200; ++i) {
        // The time constant is 4 + number samples, so a larger number rises more slowly: at sample
        // 10, number 0 has reached 940 and number 6 only 647, in units of 1/1024 A.
        const double amps = 1.0 - std::exp(-static_cast<double>(i) / (4.0 + number));
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(amps * 1024));
    }
    return values;
}

// Number 2 gives 1200, 200 and 1, which the legend shows as "P 1200, I 200, 1 A".
CaptureConditions taken(int number) {
    return {1000.0F + 100.0F * static_cast<float>(number), 200.0F, 1.0F};
}

class ComparisonTest : public ::testing::Test {
protected:
    void capture(int number) { plot.LoadCapture(rise(number), 1.0F, canvas, taken(number)); }
    // One tick after a tick, as the timer runs: the pen is the one the previous tick left.
    void tick() {
        plot.DrawTick(canvas, 1.0F, false);
        // Empties the record itself; canvas.clear() would only add a Clear entry to it.
        canvas.ops.clear();
        plot.DrawTick(canvas, 1.0F, false);
    }

    ResponsePlot plot;
    RecordingCanvas canvas;
};

// Both plots get two ticks, so the change from the one-pixel to the two-pixel pen is compared as
// well. The plain plot is loaded without conditions, and a single capture with conditions must
// match it and draw no legend.
TEST_F(ComparisonTest, OneCaptureIsDrawnExactlyAsWithoutTheComparison) {
    ResponsePlot plain;
    RecordingCanvas plainCanvas;
    plain.LoadCapture(rise(0), 1.0F, plainCanvas);
    plain.DrawTick(plainCanvas, 1.0F, false);
    plain.DrawTick(plainCanvas, 1.0F, false);

    capture(0);
    plot.DrawTick(canvas, 1.0F, false);
    plot.DrawTick(canvas, 1.0F, false);

    ASSERT_EQ(canvas.ops.size(), plainCanvas.ops.size());
    for (std::size_t i = 0; i < canvas.ops.size(); ++i) {
        const auto& a = canvas.ops[i];
        const auto& b = plainCanvas.ops[i];
        EXPECT_TRUE(a.kind == b.kind && a.a == b.a && a.b == b.b && a.color == b.color &&
                    a.penWidth == b.penWidth && a.penStyle == b.penStyle)
            << "op " << i;
    }
    EXPECT_TRUE(canvas.texts().empty());
}

TEST_F(ComparisonTest, KeepsTheLastFiveCapturesEachEarlierOneInAColourOfItsOwn) {
    // Seven captures meet a limit of five: 6 is the newest, 2 to 5 are kept, and 0 and 1 drop out.
    for (int n = 0; n < 7; ++n) capture(n);
    ASSERT_EQ(plot.Earlier.size(), 4U);
    // Oldest first: captures 2 to 5 beneath the newest, 6.
    for (int k = 0; k < 4; ++k) {
        const auto expected = rise(2 + k);
        EXPECT_FLOAT_EQ(plot.Earlier[static_cast<std::size_t>(k)].samples[10],
                        static_cast<float>(expected[10]) / 1024.0F);
    }
    EXPECT_FLOAT_EQ(plot.CaptureSamples[10], static_cast<float>(rise(6)[10]) / 1024.0F);

    tick();
    // Earlier curves first, one pixel wide, then the newest with the two-pixel pen.
    std::vector<Rgb> order;
    for (const auto& op : canvas.ops) {
        if (op.kind != Kind::Line) continue;
        // Neighbouring lines of one colour count once, so the 199 segments of a curve become a
        // single entry and order lists the curves in the sequence they were drawn.
        if (order.empty() || !(order.back() == op.color)) order.push_back(op.color);
        if (op.color == kCurveColor) {
            EXPECT_EQ(op.penWidth, 2);
        } else if (!(op.color == kZeroLineColor) && !(op.color == kSetPointColor)) {
            EXPECT_EQ(op.penWidth, 1);
        }
    }
    ASSERT_GE(order.size(), 5U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], plot.Earlier[i].color);
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(order[i] == order[j]);
        EXPECT_FALSE(order[i] == kCurveColor || order[i] == kSetPointColor ||
                     order[i] == kZeroLineColor);
    }
    EXPECT_EQ(order[4], kCurveColor);
    EXPECT_EQ(canvas.linesIn(kCurveColor).size(), 199U);
}

TEST_F(ComparisonTest, TheLegendNamesEachCaptureNewestFirstWithTheStepFigures) {
    for (int n = 0; n < 3; ++n) capture(n);
    tick();
    const auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 3U);
    for (int k = 0; k < 3; ++k) {
        const int number = 2 - k;
        std::vector<float> amps;
        // The expected figures are computed from the rounded register values divided by 1024, as
        // the capture holds them, and not from the exact exponential.
        for (auto v : rise(number)) amps.push_back(static_cast<float>(v) / 1024.0F);
        const QString figures =
            parameters::metricsBrief(parameters::computeStepMetrics(amps, 1.0F));
        EXPECT_EQ(texts[static_cast<std::size_t>(k)],
                  QStringLiteral("P %1, I 200, 1 A: ").arg(1000 + 100 * number) + figures);
    }
    // Each line's swatch is in its capture's colour; the lines stack upwards from the bottom.
    std::vector<RecordingCanvas::Op> swatches;
    for (const auto& op : canvas.ops)
        if (op.kind == Kind::PixelLine) swatches.push_back(op);
    ASSERT_EQ(swatches.size(), 3U);
    EXPECT_EQ(swatches[0].color, kCurveColor);
    EXPECT_EQ(swatches[1].color, plot.Earlier[1].color);
    EXPECT_EQ(swatches[2].color, plot.Earlier[0].color);
    // Rows count downwards, so the newest capture's line is above the oldest one's, which in turn
    // stays clear of the bottom edge.
    EXPECT_LT(swatches[0].pixelA.row, swatches[2].pixelA.row);
    EXPECT_LT(swatches[2].pixelA.row, kPlotHeightPx - 2);
}

// The legend has a ground of its own: drawn after every curve and the zero and set-point
// lines (zoomed in, they run through the lower left corner), before the swatches and texts,
// and wide enough for the widest text.
TEST_F(ComparisonTest, TheLegendLiesOnAGroundOfItsOwnOverTheCurvesAndLines) {
    for (int n = 0; n < 3; ++n) capture(n);
    plot.ZoomLevel = 1;
    plot.ZoomHistory[1] = ZoomView{0.1F, 0, 0.2F, 40};  // the zero line near the bottom
    tick();
    std::size_t groundAt = canvas.ops.size();
    std::size_t lastLine = 0;
    std::size_t firstLegend = canvas.ops.size();
    for (std::size_t i = 0; i < canvas.ops.size(); ++i) {
        const Kind kind = canvas.ops[i].kind;
        if (kind == Kind::Ground) groundAt = i;
        if (kind == Kind::Line || kind == Kind::Box) lastLine = i;
        if ((kind == Kind::Text || kind == Kind::PixelLine) && firstLegend == canvas.ops.size())
            firstLegend = i;
    }
    ASSERT_LT(groundAt, canvas.ops.size()) << "no ground under the legend";
    EXPECT_GT(groundAt, lastLine);
    EXPECT_LT(groundAt, firstLegend);
    EXPECT_EQ(canvas.ops[groundAt].color, kLegendGround);
    EXPECT_EQ(canvas.groundOutline, kLegendOutline);

    const PixelIndex topLeft = canvas.ops[groundAt].pixelA;
    const PixelIndex bottomRight = canvas.ops[groundAt].pixelB;
    for (const auto& op : canvas.ops) {
        if (op.kind == Kind::Text) {
            EXPECT_GE(op.pixelA.row - kLegendTextAscentPx, topLeft.row);
            EXPECT_LE(op.pixelA.row, bottomRight.row);
            EXPECT_GE(op.pixelA.column, topLeft.column);
            EXPECT_LE(op.pixelA.column + canvas.pixelTextWidth(op.text), bottomRight.column);
        } else if (op.kind == Kind::PixelLine) {
            EXPECT_GT(op.pixelA.column, topLeft.column);
            EXPECT_GT(op.pixelA.row, topLeft.row);
            EXPECT_LT(op.pixelB.row, bottomRight.row);
        }
    }
    // Inside the picture's frame.
    EXPECT_GE(topLeft.column, 2);
    EXPECT_LE(bottomRight.row, kPlotHeightPx - 3);
}

TEST_F(ComparisonTest, ZoomAppliesToEveryCurve) {
    capture(0);
    capture(1);
    // Set after the captures, because LoadCapture goes back to level 0. The view spans samples 20
    // to 50, which makes 30 segments for each curve.
    plot.ZoomLevel = 1;
    plot.ZoomHistory[1] = ZoomView{1.2F, 20, -0.4F, 30};
    tick();
    for (Rgb color : {kCurveColor, plot.Earlier[0].color}) {
        const auto lines = canvas.linesIn(color);
        ASSERT_EQ(lines.size(), 30U);
        EXPECT_EQ(lines.front().a.x, 20.0F);
        EXPECT_EQ(lines.back().b.x, 50.0F);
        EXPECT_EQ(lines.front().scale, plot.ZoomHistory[1]);
    }
}

TEST_F(ComparisonTest, ClearForgetsTheEarlierCapturesAndANewWindowLifeStartsAfresh) {
    capture(0);
    capture(1);
    capture(2);
    plot.ClearEarlier();
    EXPECT_TRUE(plot.Earlier.empty());
    tick();
    EXPECT_TRUE(canvas.texts().empty());
    capture(3);  // the newest before Clear is still the one a new capture pushes down
    EXPECT_EQ(plot.Earlier.size(), 1U);

    plot.EndComparison();  // the window closed and opened again
    capture(4);
    EXPECT_TRUE(plot.Earlier.empty());
    // A capture outside the comparison (the command line's picture) pushes nothing down
    // and takes no part in the next one.
    plot.LoadCapture(rise(5), 1.0F, canvas);
    capture(6);
    EXPECT_TRUE(plot.Earlier.empty());
}

TEST(SampleReadout, TheNearestSampleOfTheNewestCapture) {
    std::vector<float> samples(200);
    for (int i = 0; i < 200; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100;
    struct Case {
        float x;
        int sample;
    };
    // x goes to the nearest sample and is limited to 0 to 199: 57.6 gives 58 and 420 gives 199.
    // The y of 0.5 plays no part, since the amperes come from the sample.
    for (const Case& c : {Case{0.0F, 0}, Case{-3.0F, 0}, Case{57.4F, 57}, Case{57.6F, 58},
                          Case{198.7F, 199}, Case{420.0F, 199}}) {
        SCOPED_TRACE(c.x);
        const auto readout = readoutAt(samples, {c.x, 0.5F});
        ASSERT_TRUE(readout);
        EXPECT_EQ(readout->sample, c.sample);
        EXPECT_EQ(readout->amperes, samples[static_cast<std::size_t>(c.sample)]);
    }
    // Without samples, or with an x that is not a number, there is no readout. NaN compares false
    // with every limit, so a clamp made of comparisons would not catch it.
    EXPECT_FALSE(readoutAt({}, {3.0F, 0.0F}));
    EXPECT_FALSE(readoutAt(samples, {std::numeric_limits<float>::quiet_NaN(), 0.0F}));
    EXPECT_EQ(readoutText({57, 1.0234375F}), QStringLiteral("Sample 57: 1.023 A"));
    EXPECT_EQ(readoutText({3, -0.5F}), QStringLiteral("Sample 3: -0.500 A"));
}

}  // namespace
}  // namespace veltrane::plot
