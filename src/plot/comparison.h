#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "parameters/capture_csv.h"
#include "plot/plot_canvas.h"
#include "plot/plot_geometry.h"

namespace veltrane::plot {

// The plot keeps the last five captures of a window's life for comparison: the newest is
// drawn as it always is, the four before it beneath it, each in a fainter colour of its own.
inline constexpr int kComparedCaptures = 5;
inline constexpr int kEarlierCaptures = kComparedCaptures - 1;
// Paler than the curve's green and clear of the zero line's violet and the set-point's red,
// so that no two curves on the plot share a colour. A capture keeps its colour as it ages.
inline constexpr std::array<Rgb, kEarlierCaptures> kEarlierColors{
    Rgb{100, 145, 235}, Rgb{215, 125, 205}, Rgb{200, 165, 45}, Rgb{150, 150, 150}};

// An earlier capture as the plot keeps it.
struct EarlierCapture {
    std::vector<float> samples;  // amperes
    Rgb color;
    QString legend;
};

// A capture's line in the legend: the gains and the test value it was taken with and the
// figures `veltrane-cli step` prints for it: "P 1000, I 200, 1 A: overshoot 9.1 %, rise
// 27.3, settling 61".
QString captureLegend(const parameters::CaptureConditions& with, std::span<const float> amperes);

// The legend sits in the lower left corner, where the full view shows negative currents
// that a step response does not reach; one line per capture, the newest on top.
inline constexpr int kLegendLinePx = 12;
inline constexpr int kLegendMarginPx = 5;
inline constexpr int kLegendSwatchPx = 14;
struct LegendRow {
    PixelIndex swatchFrom;  // a short line in the capture's colour
    PixelIndex swatchTo;
    PixelIndex textBaseline;  // left end of the text's baseline
};
LegendRow legendRow(int line, int lineCount);
// The ground under the whole legend, drawn over the curves and the lines of the plot so that
// none of them runs through its text: from a pixel left of the swatches and above the top
// line's text to the right of the widest text and below the last line.
struct LegendGround {
    PixelIndex topLeft;
    PixelIndex bottomRight;
};
inline constexpr int kLegendTextAscentPx = 10;  // the 10-pixel font's height above its baseline
LegendGround legendGround(int lineCount, int widestTextPx);
// The text of a legend line: the capture's colour darkened so that it reads on the fill.
Rgb legendTextColor(Rgb curve);

// What the pointer is over: the sample nearest to x and the newest capture's current there.
struct SampleReadout {
    int sample = 0;
    float amperes = 0.0F;
};
std::optional<SampleReadout> readoutAt(std::span<const float> samples, PlotPoint at);
// "Sample 57: 1.023 A"
QString readoutText(const SampleReadout& readout);

}  // namespace veltrane::plot
