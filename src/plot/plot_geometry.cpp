/*
 * Converts between sample/ampere coordinates and picture pixels, and derives the views of the zoom
 * history. ResponsePlot starts at fullView. On release it passes the drag end through clampToView,
 * tests the result with isZoomDrag and stores what zoomedView returns as the next level. The
 * functions keep no state, so each result depends on its arguments alone.
 */
#include "plot/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace veltrane::plot {

ZoomView fullView(float fullScale, int sampleCount) {
    ZoomView view;
    view.Top = fullScale;
    view.Left = 0;
    view.Height = fullScale * -2.0F;
    // Width counts intervals, not samples: 200 samples give 199, and an empty capture gives -1,
    // which leaves DrawTick no segment to draw.
    view.Width = static_cast<std::int16_t>(sampleCount - 1);
    return view;
}

PixelPoint plotToPixel(const ZoomView& scale, PlotPoint point) {
    PixelPoint pixel;
    if (scale.Width != 0) {
        pixel.column = (point.x - static_cast<float>(scale.Left)) *
                       static_cast<float>(kPlotWidthPx) / static_cast<float>(scale.Width);
    }
    if (scale.Height != 0.0F) {
        // Both factors are negative inside a view, so rows grow downwards: with Top 3 and Height
        // -6, y = 0 lands on row 103.
        pixel.row = (point.y - scale.Top) * static_cast<float>(kPlotHeightPx) / scale.Height;
    }
    return pixel;
}

PlotPoint pixelToPlot(const ZoomView& scale, PixelPoint pixel) {
    PlotPoint point;
    point.x = static_cast<float>(scale.Left) +
              pixel.column * static_cast<float>(scale.Width) / static_cast<float>(kPlotWidthPx);
    point.y = scale.Top + pixel.row * scale.Height / static_cast<float>(kPlotHeightPx);
    return point;
}

PixelIndex plotToPixelIndex(const ZoomView& scale, PlotPoint point) {
    const PixelPoint pixel = plotToPixel(scale, point);
    // Lines far outside the picture are clipped by the painter; keep their ends finite and
    // well inside the int range.
    const auto toIndex = [](float v) {
        const float limited = std::clamp(v, -100000.0F, 100000.0F);
        return static_cast<int>(std::lround(limited));
    };
    return {toIndex(pixel.column), toIndex(pixel.row)};
}

std::int16_t roundHalfEven(float value) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    const float limited = std::clamp(value, -32768.0F, 32767.0F);
    float whole = std::floor(limited);
    const float fraction = limited - whole;
    // Because floor rounds down, the fraction is never negative: -0.5 gives whole -1 and fraction
    // 0.5, and the odd whole moves up to 0.
    if (fraction > 0.5F || (fraction == 0.5F && std::fmod(whole, 2.0F) != 0.0F)) whole += 1.0F;
    return static_cast<std::int16_t>(std::min(whole, 32767.0F));
}

PlotPoint clampToView(const ZoomView& view, PlotPoint point) {
    const float left = static_cast<float>(view.Left);
    const float right = static_cast<float>(view.Left + view.Width);
    const float top = view.Top;
    const float bottom = view.Top + view.Height;
    // Low edge first, then high edge, without std::clamp: a view whose height is not
    // negative (an empty history entry) must still give a definite point.
    PlotPoint out = point;
    if (out.x < left) out.x = left;
    if (out.x > right) out.x = right;
    if (out.y < bottom) out.y = bottom;
    if (out.y > top) out.y = top;
    return out;
}

bool isZoomDrag(PlotPoint anchor, PlotPoint release) {
    return std::fabs(anchor.x - release.x) >= kZoomMinSamples &&
           std::fabs(anchor.y - release.y) >= kZoomMinAmperes;
}

std::optional<ZoomView> zoomedView(const ZoomView& from, PlotPoint anchor, PlotPoint release) {
    const int left = roundHalfEven(std::min(anchor.x, release.x));
    const int width = roundHalfEven(std::fabs(release.x - anchor.x));
    const int fromRight = from.Left + from.Width;
    const int newLeft = std::max(left, static_cast<int>(from.Left));
    const int newRight = std::min(left + width, fromRight);
    // At least one interval must remain, which also keeps Width above zero. From a view 0 .. 199,
    // an anchor at 250 released at 199 leaves 199 .. 199, so there is no view.
    if (newRight - newLeft < 1) return std::nullopt;

    ZoomView view;
    view.Left = static_cast<std::int16_t>(newLeft);
    view.Width = static_cast<std::int16_t>(newRight - newLeft);
    // Unlike the horizontal extent, the vertical one is not cut back to the old view here.
    view.Height = -std::fabs(release.y - anchor.y);
    view.Top = std::max(anchor.y, release.y);
    return view;
}

}  // namespace veltrane::plot
