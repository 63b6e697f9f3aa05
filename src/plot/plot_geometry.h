#pragma once

#include <cstdint>
#include <optional>

namespace veltrane::plot {

// Inner size of the picture box the response is drawn in (6555 x 3090 twips).
inline constexpr int kPlotWidthPx = 437;
inline constexpr int kPlotHeightPx = 206;

// A point in plot coordinates: x is the sample index, y the current in amperes (upwards).
struct PlotPoint {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// A point on the picture, in pixels from its top left corner (fractional before rounding).
struct PixelPoint {
    float column = 0.0F;
    float row = 0.0F;
};

// One view of the zoom history, and the user scale of the picture box while it is shown:
// the left edge is x = Left, the right edge x = Left + Width, the top edge y = Top, the
// bottom edge y = Top + Height (Height is negative so that y grows upwards).
struct ZoomView {
    float Top = 0.0F;
    std::int16_t Left = 0;
    float Height = 0.0F;
    std::int16_t Width = 0;
    friend bool operator==(const ZoomView&, const ZoomView&) = default;
};

// The full view of a capture: from +fullScale at the top to -fullScale at the bottom,
// samples 0 to sampleCount - 1.
ZoomView fullView(float fullScale, int sampleCount);

// Plot coordinates to pixels: column = (x - Left) x 437 / Width, row = (y - Top) x 206 / Height,
// in Single arithmetic. A view of zero width or height maps everything to its edge.
PixelPoint plotToPixel(const ZoomView& scale, PlotPoint point);
// A mouse position on the picture (pixels from the top left corner) in plot coordinates.
PlotPoint pixelToPlot(const ZoomView& scale, PixelPoint pixel);
// The pixel a plot point falls on, rounded to the nearest whole pixel.
struct PixelIndex {
    int column = 0;
    int row = 0;
};
PixelIndex plotToPixelIndex(const ZoomView& scale, PlotPoint point);

// Nearest integer, halves to the even neighbour (11.5 -> 12, 12.5 -> 12, -0.5 -> 0),
// limited to the 16-bit range.
std::int16_t roundHalfEven(float value);

// The release point of a drag held inside view: x limited to Left .. Left + Width,
// y limited to Top + Height .. Top.
PlotPoint clampToView(const ZoomView& view, PlotPoint point);

// A drag zooms in when it is at least 5 samples wide and 0.005 A high (Single arithmetic).
inline constexpr float kZoomMinSamples = 5.0F;
inline constexpr float kZoomMinAmperes = 0.005F;
bool isZoomDrag(PlotPoint anchor, PlotPoint release);

// The view a drag from anchor to the (clamped) release point cuts out of view from.
// Left and Width are the rounded left edge and width of the drag (halves to even); Top is
// the higher y, Height minus the drag's height.
//
// Rounding the edge and the width separately can end the new view one sample past the view
// it was cut from (a drag from 11.5 to 199 gives Left 12 and Width 188, ending at 200). The
// new view is therefore cut back to the old one's horizontal extent: its right edge is moved
// in to the old right edge (Width 187 in the example), and a left edge that lay outside (an
// anchor pressed while the picture still showed another view) is moved in to the old left
// edge. Every view in the history thus stays inside the full view, 0 .. 199. A drag that has
// nothing left inside the old view gives no view (nullopt).
std::optional<ZoomView> zoomedView(const ZoomView& from, PlotPoint anchor, PlotPoint release);

}  // namespace veltrane::plot
