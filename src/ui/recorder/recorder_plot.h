#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace veltrane::ui::recorder {

// The plot's arithmetic, in plain functions: the time span shown, zoom and pan, the lanes
// and their scales, the ticks of the time axis.

struct TimeSpan {
    double fromS = 0.0;
    double toS = 1.0;
    double width() const { return toS - fromS; }
    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// The narrowest span the zoom goes to: 50 ms.
inline constexpr double kNarrowestSpanS = 0.05;

// The whole recording, at least one second wide.
TimeSpan FullSpan(double endS);
// The span scaled by factor (< 1 zooms in) about atS, which keeps its place on screen; kept
// inside [0, max(endS, 1)] and no narrower than kNarrowestSpanS.
TimeSpan Zoomed(TimeSpan span, double atS, double factor, double endS);
// The span moved by fraction of its width (negative: back in time), kept inside the recording.
TimeSpan Panned(TimeSpan span, double fraction, double endS);
// Following the recording: the span's width kept, its end at the last sample (from 0 while
// the recording is shorter).
TimeSpan Following(TimeSpan span, double endS);

// A pixel column of a plot `width` pixels wide and the time it shows, both ways.
double TimeAtX(TimeSpan span, double x, int width);
double XOfTime(TimeSpan span, double t, int width);

// A lane's vertical scale: the value at its top and at its bottom.
struct ValueScale {
    double low = 0.0;
    double high = 1.0;
};
// From the smallest and largest value shown, with a twentieth of the range as margin; a
// flat reading gets a range of 2 about its value.
ValueScale ScaleFor(std::uint16_t low, std::uint16_t high);
// Pixel row inside a lane of `height` pixels starting at `top`, and back.
double YOfValue(ValueScale scale, double value, int top, int height);

// The lanes of a plot `height` pixels high: the top of lane i and their common height.
struct LaneGeometry {
    int top = 0;
    int height = 0;
};
std::vector<LaneGeometry> Lanes(int height, int count, int gap);

// The lanes' names and scales sit at the top left of each lane (all of them one under the
// other in the first lane when overlaid) on a ground of their own, drawn over the curves and
// the markers so that none of them runs through the text (in lanes lower than the text, as
// with all eighteen shown, it is cut at the lane's edges). The ground reaches from the lane's
// top row to a few pixels round the text lines from `firstBaseline` (lane top + ascent + 2),
// `lines` lines of `lineHeight` pixels, the widest
// `textWidth` pixels wide; its corners are both inside it.
struct LabelGround {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
inline constexpr int kLabelInsetPx = 4;  // the text's left edge from the lane's
LabelGround LabelGroundFor(int laneLeft, int firstBaseline, int lines, int lineHeight,
                           int ascent, int descent, int textWidth);

// The time axis: a step of 1, 2 or 5 times a power of ten giving at least minPixels between
// two ticks, and the tick times inside the span.
double TickStep(TimeSpan span, int width, int minPixels);
std::vector<double> Ticks(TimeSpan span, double step);
// "12.5 s", with as many decimals as the step needs.
QString TickText(double t, double step);

// Labels along one line (the fault markers' names at the foot of the plot): each label, from
// its left edge x over width pixels, goes in the lowest row where it clears the labels placed
// before it by gap pixels. Labels in the order of x; gives each one's row, 0 the lowest.
std::vector<int> LabelRows(const std::vector<std::pair<double, double>>& labels, double gap);

}  // namespace veltrane::ui::recorder
