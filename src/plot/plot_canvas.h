#pragma once

#include <cstdint>

#include <QString>

#include "plot/plot_geometry.h"

namespace veltrane::plot {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The plot's colours.
inline constexpr Rgb kCurveColor{28, 249, 105};
inline constexpr Rgb kDragBoxColor{23, 32, 3};
inline constexpr Rgb kZeroLineColor{39, 20, 100};
inline constexpr Rgb kSetPointColor{243, 81, 33};
// The picture's fixed background.
inline constexpr Rgb kBackgroundFill{236, 233, 216};
inline constexpr Rgb kFrameOuter{0, 0, 0};
inline constexpr Rgb kFrameInner{128, 128, 128};
inline constexpr Rgb kVerticalGrid{128, 128, 128};
inline constexpr Rgb kHorizontalGrid{107, 145, 148};
// The legend's own ground: the picture's fill, framed like the picture.
inline constexpr Rgb kLegendGround = kBackgroundFill;
inline constexpr Rgb kLegendOutline = kFrameInner;

enum class PenStyle { Solid, Dot };

// The picture box as the plot draws on it: a persistent image with a user scale and a pen
// that keeps its width and style from one drawing to the next, as the box keeps them.
// Coordinates are plot coordinates in the current scale.
class PlotCanvas {
public:
    virtual ~PlotCanvas() = default;

    // Restores the fixed background image.
    virtual void clear() = 0;
    virtual void setScale(const ZoomView& scale) = 0;
    virtual void setPenWidth(int pixels) = 0;
    virtual void setPenStyle(PenStyle style) = 0;
    virtual int currentPenWidth() const = 0;
    virtual void drawLine(PlotPoint from, PlotPoint to, Rgb color) = 0;
    // The outline of the rectangle with opposite corners a and b.
    virtual void drawBox(PlotPoint a, PlotPoint b, Rgb color) = 0;

    // Drawing in pixels from the top left corner, outside the user scale and without
    // touching the pen the box keeps (the legend).
    virtual void drawPixelLine(PixelIndex from, PixelIndex to, int width, Rgb color) = 0;
    virtual void drawPixelText(PixelIndex baselineLeft, const QString& text, Rgb color) = 0;
    // How wide drawPixelText draws text, in pixels.
    virtual int pixelTextWidth(const QString& text) const = 0;
    // The rectangle from topLeft to bottomRight (both inside) filled, with a 1-pixel outline.
    virtual void fillPixelRect(PixelIndex topLeft, PixelIndex bottomRight, Rgb fill,
                               Rgb outline) = 0;
};

}  // namespace veltrane::plot
