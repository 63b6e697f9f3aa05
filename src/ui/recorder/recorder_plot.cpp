/*
 * Works out, without any painting, where the plot puts its time spans, lanes, value scales, ticks
 * and labels. Zoomed, Panned and Following each propose a new span and hand it to inside(), which
 * alone fits it to the recording. The painting code then turns times and values into pixels with
 * XOfTime and YOfValue, and the mouse handlers go back through TimeAtX. Nothing here keeps state,
 * so each result depends on the arguments alone.
 */
#include "ui/recorder/recorder_plot.h"

#include <algorithm>
#include <cmath>

#include "plot/axis_steps.h"

namespace veltrane::ui::recorder {

namespace {
// Settles the width first and then slides the start, so a span past either end is moved rather
// than cut. {9, 12} with endS 10 becomes {7, 10}. The end is at least 1, which keeps the clamp's
// bounds in order for an empty recording.
TimeSpan inside(TimeSpan span, double endS) {
    const double end = std::max(endS, 1.0);
    const double width = std::clamp(span.width(), kNarrowestSpanS, end);
    double from = std::clamp(span.fromS, 0.0, end - width);
    return {from, from + width};
}
}  // namespace

TimeSpan FullSpan(double endS) {
    return {0.0, std::max(endS, 1.0)};
}

TimeSpan Zoomed(TimeSpan span, double atS, double factor, double endS) {
    const double end = std::max(endS, 1.0);
    const double width = std::clamp(span.width() * factor, kNarrowestSpanS, end);
    // Zooming {0, 10} about 2.5 by 0.8 gives a place of 0.25 and a width of 8, so {0.5, 8.5}.
    const double place = span.width() > 0.0 ? (atS - span.fromS) / span.width() : 0.5;
    return inside({atS - place * width, atS - place * width + width}, endS);
}

TimeSpan Panned(TimeSpan span, double fraction, double endS) {
    const double shift = span.width() * fraction;
    return inside({span.fromS + shift, span.toS + shift}, endS);
}

TimeSpan Following(TimeSpan span, double endS) {
    const double width = span.width();
    // A recording shorter than the span fills it from the left.
    if (endS <= width) return {0.0, width};
    return inside({endS - width, endS}, endS);
}

double TimeAtX(TimeSpan span, double x, int width) {
    return span.fromS + x * span.width() / std::max(width, 1);
}

double XOfTime(TimeSpan span, double t, int width) {
    return (t - span.fromS) * std::max(width, 1) / span.width();
}

ValueScale ScaleFor(std::uint16_t low, std::uint16_t high) {
    if (high <= low) return {low - 1.0, low + 1.0};
    const double margin = (high - low) / 20.0;
    return {low - margin, high + margin};
}

double YOfValue(ValueScale scale, double value, int top, int height) {
    const double range = scale.high - scale.low;
    // With height - 1 the scale's low value falls on the lane's last row, not on the row below it.
    return top + (scale.high - value) * (height - 1) / range;
}

std::vector<LaneGeometry> Lanes(int height, int count, int gap) {
    std::vector<LaneGeometry> lanes;
    if (count <= 0) return lanes;
    const int each = std::max(1, (height - gap * (count - 1)) / count);
    for (int i = 0; i < count; ++i) lanes.push_back({i * (each + gap), each});
    return lanes;
}

LabelGround LabelGroundFor(int laneLeft, int firstBaseline, int lines, int lineHeight,
                           int ascent, int descent, int textWidth) {
    const int textLeft = laneLeft + kLabelInsetPx;
    const int lastBaseline = firstBaseline + (std::max(lines, 1) - 1) * lineHeight;
    // From the lane's top row, where a reading at the top of its scale runs.
    return {textLeft - 3, firstBaseline - ascent - 2, textLeft + textWidth + 3,
            lastBaseline + descent + 1};
}

double TickStep(TimeSpan span, int width, int minPixels) {
    const double least = span.width() * minPixels / std::max(width, 1);
    return plot::FirstStep125(least, [least](double step) { return step >= least; })
        .value_or(least);
}

std::vector<double> Ticks(TimeSpan span, double step) {
    std::vector<double> ticks;
    // The small tolerance keeps a tick at the span's end that the repeated additions have carried
    // slightly past it.
    for (double t = std::ceil(span.fromS / step) * step; t <= span.toS + step * 1e-9; t += step) {
        ticks.push_back(t);
    }
    return ticks;
}

QString TickText(double t, double step) {
    // A step of 0.05 has -log10 of about 1.3 and gets two decimals. The 1e-9 keeps rounding from
    // giving 0.1 a second one.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QStringLiteral("%1 s").arg(t, 0, 'f', decimals);
}

std::vector<int> LabelRows(const std::vector<std::pair<double, double>>& labels, double gap) {
    std::vector<int> rows;
    std::vector<double> rowEnds;  // the right edge of the last label in each row
    for (const auto& [x, width] : labels) {
        std::size_t row = 0;
        while (row < rowEnds.size() && x < rowEnds[row] + gap) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(0.0);
        rowEnds[row] = x + width;
        rows.push_back(static_cast<int>(row));
    }
    return rows;
}

}  // namespace veltrane::ui::recorder
