/*
 * Checks the arithmetic between samples, pixels and zoom views. A view is written as top, left,
 * height and width, and its height is negative because y falls from the top edge downwards. To
 * become a view, a drag is limited to the current view, tested for its size and rounded to whole
 * samples, and a right end beyond the parent's is cut back.
 */
#include <gtest/gtest.h>

#include "plot/plot_geometry.h"
#include "plot/print.h"

namespace veltrane::plot {
namespace {

TEST(PlotGeometry, RoundsHalvesToTheEvenNeighbour) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, while 4.4999 and 4.5001 fall to
    // either side as usual. A value too large for 16 bits ends at 32767.
    const std::pair<float, int> cases[] = {
        {0.5F, 0},    {1.5F, 2},  {2.5F, 2},   {11.5F, 12}, {187.5F, 188}, {4.4999F, 4},
        {4.5001F, 5}, {-0.5F, 0}, {-1.5F, -2}, {-2.4F, -2}, {199.0F, 199}, {1e9F, 32767}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(PlotGeometry, MapsPlotCoordinatesToPixelsAndBack) {
    // 200 samples have 199 steps between them, hence the width; the height runs from 6 down to -6,
    // hence -12.
    const ZoomView full = fullView(6.0F, 200);  // test value 2
    ASSERT_EQ(full, (ZoomView{6.0F, 0, -12.0F, 199}));
    struct Case {
        PlotPoint point;
        float column;
        float row;
    };
    // The column is (x - Left) / Width x 437 and the row (y - Top) / Height x 206. For y = 3 that
    // is -3 / -12 x 206 = 51.5.
    const Case cases[] = {
        {{0.0F, 6.0F}, 0.0F, 0.0F},         // top left corner
        {{199.0F, -6.0F}, 437.0F, 206.0F},  // bottom right corner
        {{0.0F, 0.0F}, 0.0F, 103.0F},       // the zero line lies on the middle grid row
        {{0.0F, 3.0F}, 0.0F, 51.5F},        // +FullScale / 2 next to grid row 51
        {{0.0F, -3.0F}, 0.0F, 154.5F},      // -FullScale / 2 next to grid row 154
        {{99.5F, 0.0F}, 218.5F, 103.0F},
    };
    for (const Case& c : cases) {
        const PixelPoint pixel = plotToPixel(full, c.point);
        EXPECT_FLOAT_EQ(pixel.column, c.column);
        EXPECT_FLOAT_EQ(pixel.row, c.row);
        const PlotPoint back = pixelToPlot(full, pixel);
        EXPECT_NEAR(back.x, c.point.x, 1e-4);
        EXPECT_NEAR(back.y, c.point.y, 1e-5);
    }
    const ZoomView zoomed{1.5F, 40, -0.5F, 20};
    const PlotPoint mouse = pixelToPlot(zoomed, {218.5F, 103.0F});
    EXPECT_FLOAT_EQ(mouse.x, 50.0F);
    EXPECT_FLOAT_EQ(mouse.y, 1.25F);
    // roundHalfEven would turn this tie into 218, so pixel indices follow a different rule from
    // samples.
    EXPECT_EQ(plotToPixelIndex(zoomed, {50.0F, 1.25F}).column, 219);  // 218.5 rounds up
    EXPECT_EQ(plotToPixelIndex(zoomed, {50.0F, 1.25F}).row, 103);
}

TEST(PlotGeometry, AViewWithoutExtentMapsToItsEdge) {
    // A width and height of zero would mean dividing by zero; the mapping must return 0 and not
    // infinity or NaN.
    const PixelPoint pixel = plotToPixel(ZoomView{}, {50.0F, 1.0F});
    EXPECT_EQ(pixel.column, 0.0F);
    EXPECT_EQ(pixel.row, 0.0F);
}

TEST(PlotGeometry, ReleasePointsAreLimitedToTheView) {
    const ZoomView view{1.0F, 40, -2.0F, 60};  // x 40..100, y -1..1
    EXPECT_EQ(clampToView(view, {250.0F, -20.0F}), (PlotPoint{100.0F, -1.0F}));
    EXPECT_EQ(clampToView(view, {-30.0F, 40.0F}), (PlotPoint{40.0F, 1.0F}));
    EXPECT_EQ(clampToView(view, {70.5F, 0.25F}), (PlotPoint{70.5F, 0.25F}));
}

TEST(PlotGeometry, ZoomDragThresholdsInSingleArithmetic) {
    // Both limits are inclusive. 0.005F lies slightly below the double 0.005, so comparing against
    // a double limit would refuse this drag.
    EXPECT_TRUE(isZoomDrag({10.0F, 0.0F}, {15.0F, 0.005F}));
    EXPECT_FALSE(isZoomDrag({10.0F, 0.0F}, {14.9F, 1.0F}));
    EXPECT_FALSE(isZoomDrag({10.0F, 0.0F}, {60.0F, 0.004F}));
    EXPECT_TRUE(isZoomDrag({15.0F, 0.005F}, {10.0F, 0.0F}));  // either direction
}

TEST(PlotGeometry, ARoundedViewEndingPastItsParentIsCutBack) {
    const ZoomView full = fullView(6.0F, 200);
    // 11.5 rounds to 12 and the width 187.5 to 188: 12 + 188 would end at sample 200.
    const auto view = zoomedView(full, {11.5F, 1.0F}, {199.0F, -1.0F});
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(*view, (ZoomView{1.0F, 12, -2.0F, 187}));
    EXPECT_EQ(zoomedView(full, {199.0F, -1.0F}, {11.5F, 1.0F}), view);  // the reverse drag

    // Without overflow both are rounded as they are: 20.5 -> 20, width 30 -> 30.
    EXPECT_EQ(zoomedView(full, {20.5F, 2.0F}, {50.5F, -0.5F}), (ZoomView{2.0F, 20, -2.5F, 30}));
    // Inside a zoomed view the cut is against that view's right edge.
    const ZoomView parent{1.0F, 40, -2.0F, 60};
    // 50.5 rounds to 50 and the width 49.5 also to 50, which ends exactly at the parent's edge of
    // 100, so nothing has to be cut.
    EXPECT_EQ(zoomedView(parent, {50.5F, 0.5F}, {100.0F, 0.0F}), (ZoomView{0.5F, 50, -0.5F, 50}));
}

TEST(PlotGeometry, AnAnchorOutsideTheViewIsBroughtInside) {
    const ZoomView parent{1.0F, 40, -2.0F, 60};  // x 40..100
    EXPECT_EQ(zoomedView(parent, {10.0F, 0.5F}, {70.0F, 0.0F}), (ZoomView{0.5F, 40, -0.5F, 30}));
    // The anchor moves to 40 before the size is tested: the raw drag is 30 samples wide, but the
    // limited one has no width left.
    EXPECT_EQ(zoomedView(parent, {10.0F, 0.5F}, {40.0F, 0.0F}), std::nullopt);
    EXPECT_EQ(zoomedView(ZoomView{}, {3000.0F, 900.0F}, {0.0F, 0.0F}), std::nullopt);
}

}  // namespace
}  // namespace veltrane::plot
