/*
 * Checks the plot's state and drawing from loading a capture through ticks and mouse input.
 * LoadCapture turns register values into amperes and sets view 0, the mouse handlers move
 * ZoomLevel up and down through ZoomHistory, and DrawTick draws the view at the current level.
 * Tests read the plot's fields directly and look at the drawing through a recording canvas. The
 * last test drives the handlers with random input and checks that the views never leave the
 * capture.
 */
#include <gtest/gtest.h>

#include <random>

#include "plot/print.h"
#include "plot/recording_canvas.h"
#include "plot/response_plot.h"

namespace veltrane::plot {
namespace {

using test::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

constexpr bool kIdle = true;  // CommFault: no sequence of the window is running

// A rising ramp of 200 register values: sample i is i x 20 / 1024 A.
std::vector<std::int16_t> ramp() {
    std::vector<std::int16_t> values(200);
    for (int i = 0; i < 200; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 20);
    return values;
}

class ResponsePlotTest : public ::testing::Test {
protected:
    void load(float testValue) { plot.LoadCapture(ramp(), testValue, canvas); }
    // A full drag needs all three calls: the press sets the anchor, the move puts up the box, and
    // the release decides between zooming in and stepping back.
    void drag(PlotPoint from, PlotPoint to) {
        plot.MouseDown(kLeftButton, from, kIdle);
        plot.MouseMove(kLeftButton, to, kIdle);
        plot.MouseUp(kLeftButton, to, kIdle);
    }

    ResponsePlot plot;
    RecordingCanvas canvas;
};

// --- LoadCapture --------------------------------------------------------------------------

TEST_F(ResponsePlotTest, LoadCaptureSetsTheFullViewFromTheTestValue) {
    // The full scale is three times the test value, so 2 A gives 6 A. A test value of 0 gives 0.2
    // A instead, which keeps the view from having no height.
    struct Case {
        float testValue;
        float fullScale;
    };
    for (const Case& c :
         {Case{0.0F, 0.2F}, Case{2.0F, 6.0F}, Case{5.0F, 15.0F}, Case{0.5F, 1.5F}}) {
        SCOPED_TRACE(c.testValue);
        // Starts from a deeper level to show that loading returns to level 0.
        plot.ZoomLevel = 3;
        load(c.testValue);
        EXPECT_EQ(plot.FullScale, c.fullScale);
        EXPECT_EQ(plot.ZoomLevel, 0);
        // The view reaches from +fullScale to -fullScale, which makes the height -2 times the full
        // scale.
        EXPECT_EQ(plot.ZoomHistory[0], (ZoomView{c.fullScale, 0, c.fullScale * -2.0F, 199}));
        EXPECT_EQ(canvas.scale, plot.ZoomHistory[0]);  // the picture takes the view at once
    }
}

TEST_F(ResponsePlotTest, LoadCaptureConvertsRegisterValuesToAmperesAndKeepsDeeperViews) {
    // Planted before the load: LoadCapture may rewrite view 0 only, so this deeper view must come
    // out unchanged.
    plot.ZoomHistory[4] = ZoomView{1.0F, 10, -1.0F, 20};
    std::vector<std::int16_t> values(200, 0);
    values[0] = -1024;
    values[1] = 512;
    values[199] = 32767;
    plot.LoadCapture(values, 1.0F, canvas);
    ASSERT_EQ(plot.CaptureSamples.size(), 200U);
    // Dividing a 16-bit value by 1024 is exact in float, so these comparisons need no tolerance.
    EXPECT_EQ(plot.CaptureSamples[0], -1.0F);
    EXPECT_EQ(plot.CaptureSamples[1], 0.5F);
    EXPECT_EQ(plot.CaptureSamples[199], 32767.0F / 1024.0F);
    EXPECT_EQ(plot.ZoomHistory[4], (ZoomView{1.0F, 10, -1.0F, 20}));
}

// --- DrawTick -----------------------------------------------------------------------------

TEST_F(ResponsePlotTest, DrawTickDrawsCurveZeroAndSetPointLinesWithThePenRules) {
    load(2.0F);
    plot.DrawTick(canvas, 2.0F, false);

    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_EQ(canvas.ops.front().kind, Kind::Clear);
    const auto curve = canvas.linesIn(kCurveColor);
    // 200 samples are joined by 199 segments, segment i running from sample i to sample i + 1.
    ASSERT_EQ(curve.size(), 199U);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const float x = static_cast<float>(i);
        EXPECT_EQ(curve[i].a, (PlotPoint{x, plot.CaptureSamples[i]}));
        EXPECT_EQ(curve[i].b, (PlotPoint{x + 1.0F, plot.CaptureSamples[i + 1]}));
        // The very first tick draws with the box's own 1-pixel solid pen.
        EXPECT_EQ(curve[i].penWidth, 1);
        EXPECT_EQ(curve[i].penStyle, PenStyle::Solid);
        EXPECT_EQ(curve[i].scale, plot.ZoomHistory[0]);
    }
    const auto zero = canvas.linesIn(kZeroLineColor);
    const auto setPoint = canvas.linesIn(kSetPointColor);
    ASSERT_EQ(zero.size(), 1U);
    ASSERT_EQ(setPoint.size(), 1U);
    EXPECT_EQ(zero[0].a, (PlotPoint{0.0F, 0.0F}));
    EXPECT_EQ(zero[0].b, (PlotPoint{199.0F, 0.0F}));
    EXPECT_EQ(setPoint[0].a, (PlotPoint{0.0F, 2.0F}));
    EXPECT_EQ(setPoint[0].b, (PlotPoint{199.0F, 2.0F}));
    for (const auto& line : {zero[0], setPoint[0]}) {
        EXPECT_EQ(line.penWidth, 1);
        EXPECT_EQ(line.penStyle, PenStyle::Solid);
    }
    EXPECT_EQ(canvas.linesIn(kDragBoxColor).size(), 0U);
    EXPECT_EQ(canvas.ops.back().color, kSetPointColor);  // drawn last
    EXPECT_EQ(canvas.penWidth, 2);                       // left for the next tick

    // Empties the record so that only the second tick is looked at; it starts with the two-pixel
    // pen the first one left behind.
    canvas.ops.clear();
    plot.DrawTick(canvas, 2.0F, false);
    for (const auto& line : canvas.linesIn(kCurveColor)) EXPECT_EQ(line.penWidth, 2);
}

TEST_F(ResponsePlotTest, TheDragBoxIsDottedAndDrawnBetweenCurveAndLines) {
    load(2.0F);
    plot.MouseDown(kLeftButton, {20.0F, 4.0F}, kIdle);
    plot.MouseMove(kLeftButton, {260.0F, -9.0F}, kIdle);
    // The tick comes while the button is still down: no MouseUp was sent, so the box is up and its
    // corner has not been limited to the view.
    plot.DrawTick(canvas, 2.0F, false);

    std::vector<Kind> kinds;
    for (const auto& op : canvas.ops) kinds.push_back(op.kind);
    const auto box = std::find(kinds.begin(), kinds.end(), Kind::Box);
    ASSERT_NE(box, kinds.end());
    const auto& op = canvas.ops[static_cast<std::size_t>(box - kinds.begin())];
    EXPECT_EQ(op.a, (PlotPoint{20.0F, 4.0F}));
    EXPECT_EQ(op.b, (PlotPoint{260.0F, -9.0F}));  // unclamped while the button is held
    EXPECT_EQ(op.color, kDragBoxColor);
    EXPECT_EQ(op.penWidth, 1);
    EXPECT_EQ(op.penStyle, PenStyle::Dot);
    // Entry 0 is the clear and entries 1 to 199 are the curve, which puts the box at 200, before
    // the zero and set point lines.
    EXPECT_EQ(box - kinds.begin(), 1 + 199);  // after the clear and the curve
}

TEST_F(ResponsePlotTest, WithTestValueZeroTheSetPointLineLiesOnTheZeroLine) {
    load(0.0F);
    plot.DrawTick(canvas, 0.0F, false);
    EXPECT_EQ(canvas.scale, (ZoomView{0.2F, 0, -0.4F, 199}));
    EXPECT_EQ(canvas.linesIn(kSetPointColor)[0].a, canvas.linesIn(kZeroLineColor)[0].a);
    EXPECT_EQ(canvas.linesIn(kSetPointColor)[0].b, canvas.linesIn(kZeroLineColor)[0].b);
}

TEST_F(ResponsePlotTest, TheSetPointFollowsTheTestValueWhileTheViewStays) {
    load(2.0F);
    // The view was fixed by LoadCapture at 3 x 2 = 6 A. A later test value of 3.5 moves the line
    // but must not rescale the view to 10.5 A.
    plot.DrawTick(canvas, 3.5F, false);
    EXPECT_EQ(canvas.linesIn(kSetPointColor)[0].a.y, 3.5F);
    EXPECT_EQ(canvas.scale, (ZoomView{6.0F, 0, -12.0F, 199}));
}

TEST_F(ResponsePlotTest, AZoomedViewDrawsOnlyItsSamples) {
    load(2.0F);
    // The drag spans 20 samples from 40 to 60 and falls from 5 to -1, which gives the view a top
    // of 5, a left of 40, a height of -6 and a width of 20.
    drag({40.0F, 5.0F}, {60.0F, -1.0F});
    ASSERT_EQ(plot.ZoomLevel, 1);
    canvas.ops.clear();
    plot.DrawTick(canvas, 2.0F, false);
    EXPECT_EQ(canvas.scale, (ZoomView{5.0F, 40, -6.0F, 20}));
    const auto curve = canvas.linesIn(kCurveColor);
    ASSERT_EQ(curve.size(), 20U);
    EXPECT_EQ(curve.front().a.x, 40.0F);
    EXPECT_EQ(curve.back().b.x, 60.0F);
    // The zero line also runs only across the view, not from sample 0 to 199.
    EXPECT_EQ(canvas.linesIn(kZeroLineColor)[0].a, (PlotPoint{40.0F, 0.0F}));
    EXPECT_EQ(canvas.linesIn(kZeroLineColor)[0].b, (PlotPoint{60.0F, 0.0F}));
}

TEST_F(ResponsePlotTest, NothingIsDrawnWhileTheWindowIsMinimized) {
    load(2.0F);
    // LoadCapture has already set the scale, so the count is compared with its value before the
    // tick and not with zero.
    const int scaleChanges = canvas.scaleChanges;
    plot.DrawTick(canvas, 2.0F, true);
    EXPECT_TRUE(canvas.ops.empty());
    EXPECT_EQ(canvas.scaleChanges, scaleChanges);
    // A tick that drew would have left the pen at 2, so even the pen must be untouched.
    EXPECT_EQ(canvas.penWidth, 1);
}

// --- Mouse --------------------------------------------------------------------------------

TEST_F(ResponsePlotTest, ZoomThresholdsAreFiveSamplesAndFiveMilliamperes) {
    struct Case {
        PlotPoint from;
        PlotPoint to;
        bool zooms;
    };
    const Case cases[] = {
        {{10.0F, 0.0F}, {14.9F, 1.0F}, false},    // 4.9 samples wide
        {{10.0F, 0.0F}, {15.0F, 1.0F}, true},     // 5 samples
        {{10.0F, 0.0F}, {60.0F, 0.004F}, false},  // 0.004 A high
        {{10.0F, 0.0F}, {60.0F, 0.005F}, true},   // 0.005 A
        {{10.0F, 1.0F}, {10.0F, 1.0F}, false},    // a click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to.x << ", " << c.to.y);
        // Loading returns to level 0, so each case starts alike. There a drag that is too small
        // has no level to go back to and stays at 0.
        load(2.0F);
        drag(c.from, c.to);
        EXPECT_EQ(plot.ZoomLevel, c.zooms ? 1 : 0);

        // At level 2 a drag too small steps back to level 1.
        load(2.0F);
        // The first drag makes a view of exactly these corners. The second covers that whole view
        // and still counts as a zoom, which leads to level 2.
        drag({0.0F, 5.0F}, {150.0F, -5.0F});
        drag({0.0F, 5.0F}, {150.0F, -5.0F});
        ASSERT_EQ(plot.ZoomLevel, 2);
        drag(c.from, c.to);
        EXPECT_EQ(plot.ZoomLevel, c.zooms ? 3 : 1);
    }
}

TEST_F(ResponsePlotTest, ReverseDragsZoomTheSame) {
    const PlotPoint a{30.0F, 4.0F};
    const PlotPoint b{150.0F, -2.0F};
    const PlotPoint c{30.0F, -2.0F};
    const PlotPoint d{150.0F, 4.0F};
    // Whichever corner the drag starts from, the larger y becomes the top, the smaller x the left,
    // and the extents are 4 - (-2) = 6 and 150 - 30 = 120.
    const ZoomView expected{4.0F, 30, -6.0F, 120};
    for (const auto& [from, to] :
         {std::pair{a, b}, std::pair{b, a}, std::pair{c, d}, std::pair{d, c}}) {
        load(2.0F);
        drag(from, to);
        ASSERT_EQ(plot.ZoomLevel, 1);
        EXPECT_EQ(plot.ZoomHistory[1], expected);
    }
}

TEST_F(ResponsePlotTest, AReleaseOutsideTheViewIsClampedBeforeTheSizeTest) {
    load(2.0F);
    drag({100.0F, 1.0F}, {250.0F, -20.0F});
    // DragPoint keeps the limited release point, and the view follows from it: the width is 199 -
    // 100 = 99 and the height -6 - 1 = -7.
    EXPECT_EQ(plot.DragPoint, (PlotPoint{199.0F, -6.0F}));
    EXPECT_EQ(plot.ZoomHistory[1], (ZoomView{1.0F, 100, -7.0F, 99}));

    // Clamped to the left edge the drag is under 5 samples: back a level instead.
    drag({102.0F, 0.5F}, {20.0F, 0.0F});
    // The view now starts at sample 100, so the release at 20 counts as 100 and the drag is only 2
    // samples wide, although the mouse moved 82.
    EXPECT_EQ(plot.DragPoint, (PlotPoint{100.0F, 0.0F}));
    EXPECT_EQ(plot.ZoomLevel, 0);
}

TEST_F(ResponsePlotTest, RightClickShowsTheFullViewAtAnyLevel) {
    load(2.0F);
    for (int i = 0; i < 4; ++i) drag({0.0F, 5.0F}, {150.0F, -5.0F});
    ASSERT_EQ(plot.ZoomLevel, 4);
    // Neither a middle press nor a right release changes the level; only the right press goes to
    // the full view, and from level 4 it does so in one step.
    plot.MouseDown(kMiddleButton, {10.0F, 0.0F}, kIdle);
    plot.MouseUp(kRightButton, {10.0F, 0.0F}, kIdle);
    EXPECT_EQ(plot.ZoomLevel, 4);
    plot.MouseDown(kRightButton, {10.0F, 0.0F}, kIdle);
    EXPECT_EQ(plot.ZoomLevel, 0);
}

TEST_F(ResponsePlotTest, FifteenZoomInsReachTheDeepestLevelWhereAPressAndReleaseStepBack) {
    load(2.0F);
    for (int i = 1; i <= 15; ++i) {
        const ZoomView v = plot.currentView();
        // Drags from corner to corner of the current view, so the size never shrinks below the
        // drag limits on the way down to level 15.
        drag({static_cast<float>(v.Left), v.Top},
             {static_cast<float>(v.Left + v.Width), v.Top + v.Height});
        ASSERT_EQ(plot.ZoomLevel, i);
    }
    const PlotPoint anchor = plot.DragAnchor;
    plot.MouseDown(kLeftButton, {77.0F, 0.1F}, kIdle);
    // At the deepest level a press leaves the old anchor alone, because no further zoom can start
    // from it.
    EXPECT_EQ(plot.DragAnchor, anchor);
    plot.MouseMove(kLeftButton, {90.0F, -0.1F}, kIdle);
    EXPECT_TRUE(plot.Dragging);
    plot.MouseUp(kLeftButton, {90.0F, -0.1F}, kIdle);
    // The release steps back without regard to the size of the drag, as there is no level below 15
    // to zoom into.
    EXPECT_EQ(plot.ZoomLevel, 14);
}

TEST_F(ResponsePlotTest, MovesStartAndEndTheDragBox) {
    load(2.0F);
    // A move with only the left button held is enough to put up the box; no press came before it,
    // and the point is stored without limiting it to the view.
    plot.MouseMove(kLeftButton, {500.0F, 100.0F}, kIdle);
    EXPECT_TRUE(plot.Dragging);
    EXPECT_EQ(plot.DragPoint, (PlotPoint{500.0F, 100.0F}));
    plot.MouseMove(kLeftButton + kRightButton, {10.0F, 1.0F}, kIdle);  // two buttons: nothing
    EXPECT_EQ(plot.DragPoint, (PlotPoint{500.0F, 100.0F}));
    plot.MouseUp(kLeftButton, {500.0F, 100.0F}, kIdle);
    EXPECT_TRUE(plot.Dragging);  // the release leaves the box up
    // A right-button move leaves the box up as well; only a move with no button held takes it
    // down.
    plot.MouseMove(kRightButton, {10.0F, 1.0F}, kIdle);
    EXPECT_TRUE(plot.Dragging);
    plot.MouseMove(0, {10.0F, 1.0F}, kIdle);
    EXPECT_FALSE(plot.Dragging);
}

TEST_F(ResponsePlotTest, MouseDoesNothingWhileTheWindowTalksToTheDrive) {
    load(2.0F);
    drag({0.0F, 5.0F}, {150.0F, -5.0F});
    // Taken after a real drag, so level 1 is active and Dragging is still true. Each call below
    // would have something to change if it were not ignored.
    const ResponsePlot before = plot;
    plot.MouseDown(kLeftButton, {40.0F, 1.0F}, false);
    plot.MouseMove(kLeftButton, {90.0F, -1.0F}, false);
    plot.MouseUp(kLeftButton, {90.0F, -1.0F}, false);
    // If it were handled, this press would go back to level 0, and the move after it would clear
    // Dragging.
    plot.MouseDown(kRightButton, {40.0F, 1.0F}, false);
    plot.MouseMove(0, {90.0F, -1.0F}, false);
    EXPECT_EQ(plot.ZoomLevel, before.ZoomLevel);
    EXPECT_EQ(plot.ZoomHistory, before.ZoomHistory);
    EXPECT_EQ(plot.DragAnchor, before.DragAnchor);
    EXPECT_EQ(plot.DragPoint, before.DragPoint);
    EXPECT_EQ(plot.Dragging, before.Dragging);
}

// Every view in the history stays inside the samples, whatever the mouse does.
TEST_F(ResponsePlotTest, EveryZoomViewStaysInsideTheCaptureOverRandomDrags) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other numbers in another one.
    std::mt19937 random(20240917);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    std::uniform_int_distribution<int> kind(0, 9);
    const int buttons[] = {0, kLeftButton, kRightButton, kMiddleButton, kLeftButton + kRightButton};
    std::uniform_int_distribution<int> buttonIndex(0, 4);
    int zoomIns = 0;
    int cutBack = 0;
    load(2.0F);
    for (int step = 0; step < 50000; ++step) {
        const ZoomView v = plot.currentView();
        // Mostly inside the view, sometimes well outside it; x often on half samples.
        const float spread = unit(random) < 0.2F ? 2.0F : 1.0F;
        // With spread 1 the factor runs from 0 to 1, inside the view. With spread 2 it runs from
        // -0.5 to 1.5, up to half a view outside on either side.
        PlotPoint at{static_cast<float>(v.Left) + (unit(random) * spread - (spread - 1.0F) / 2) *
                                                      static_cast<float>(v.Width),
                     v.Top + (unit(random) * spread - (spread - 1.0F) / 2) * v.Height};
        // Half samples produce the rounding ties that can push a view past its parent's right
        // edge.
        if (unit(random) < 0.3F) at.x = std::round(at.x * 2.0F) / 2.0F;
        const int k = kind(random);
        // About one step in a thousand loads a new capture. The other steps with k = 0 fall
        // through to the press below, so roughly 40 percent press, 30 percent move and 30 percent
        // release.
        if (k == 0 && unit(random) < 0.01F) {
            load(unit(random) * 5.0F);
        } else if (k <= 3) {
            plot.MouseDown(unit(random) < 0.9F ? kLeftButton : buttons[buttonIndex(random)], at,
                           kIdle);
        } else if (k <= 6) {
            plot.MouseMove(buttons[buttonIndex(random)], at, kIdle);
        } else {
            const int level = plot.ZoomLevel;
            const PlotPoint clamped = clampToView(v, at);
            // Rounds the drag as a zoom would without a cut, and does so before MouseUp changes
            // the state. In the full view, 11.5 to 199 gives 12 + 188 = 200, which is past 199.
            const int left = roundHalfEven(std::min(plot.DragAnchor.x, clamped.x));
            const int width = roundHalfEven(std::fabs(clamped.x - plot.DragAnchor.x));
            const bool wouldOverflow = left + width > v.Left + v.Width;
            plot.MouseUp(kLeftButton, at, kIdle);
            // Only a release that went one level deeper made a new view; the others stepped back
            // or stayed at level 0.
            if (plot.ZoomLevel == level + 1) {
                ++zoomIns;
                cutBack += wouldOverflow ? 1 : 0;
            }
        }
        ASSERT_GE(plot.ZoomLevel, 0);
        ASSERT_LE(plot.ZoomLevel, 15);
        // Checks the whole history and not just the current level, since views deeper than the
        // current one stay stored and must be valid too.
        for (const ZoomView& z : plot.ZoomHistory) {
            ASSERT_GE(z.Left, 0) << "step " << step;
            ASSERT_LE(z.Left + z.Width, 199) << "step " << step;
            ASSERT_GE(z.Width, 0) << "step " << step;
        }
    }
    // The run did exercise deep zooms and the rounding overflow.
    EXPECT_GT(zoomIns, 1000);
    // Without these minimum counts the test could pass without having reached the cases it is
    // meant for.
    EXPECT_GT(cutBack, 10);
}

}  // namespace
}  // namespace veltrane::plot
