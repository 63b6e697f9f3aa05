#include "plot/response_plot.h"

#include <algorithm>
#include <utility>

#include "parameters/register_map.h"

namespace veltrane::plot {

void ResponsePlot::LoadCapture(std::span<const std::int16_t> values, float testValue,
                               PlotCanvas& picture,
                               const std::optional<parameters::CaptureConditions>& compareAs) {
    if (compareAs && !NewestLegend.isEmpty()) {
        // Colours go round, so the four earlier captures always have four different ones.
        const Rgb color = kEarlierColors[static_cast<std::size_t>(m_nextColor)];
        m_nextColor = (m_nextColor + 1) % kEarlierCaptures;
        Earlier.push_back({std::move(CaptureSamples), color, NewestLegend});
        if (Earlier.size() > static_cast<std::size_t>(kEarlierCaptures))
            Earlier.erase(Earlier.begin());
    }
    FullScale = testValue * 3.0F;
    if (FullScale == 0.0F) FullScale = 0.2F;
    ZoomLevel = 0;
    ZoomHistory[0] = fullView(FullScale, static_cast<int>(values.size()));
    picture.setScale(ZoomHistory[0]);

    // Entries 1 to 15 keep their contents: a zoom-in overwrites an entry before it is shown.
    CaptureSamples.assign(values.size(), 0.0F);
    std::transform(values.begin(), values.end(), CaptureSamples.begin(),
                   [](std::int16_t v) { return parameters::CountsToAmps(static_cast<float>(v)); });
    NewestLegend = compareAs ? captureLegend(*compareAs, CaptureSamples) : QString();
}

void ResponsePlot::EndComparison() {
    Earlier.clear();
    NewestLegend.clear();
}

void ResponsePlot::DrawTick(PlotCanvas& picture, float testValue, bool minimized) const {
    if (minimized) return;
    picture.clear();
    const ZoomView& view = currentView();
    picture.setScale(view);

    if (!Earlier.empty()) {
        const int pen = picture.currentPenWidth();
        picture.setPenWidth(1);
        for (const EarlierCapture& earlier : Earlier) {
            const int count = static_cast<int>(earlier.samples.size());
            const int end = std::min(view.Left + view.Width, count - 1);
            for (int i = std::max(0, static_cast<int>(view.Left)); i < end; ++i) {
                picture.drawLine(
                    {static_cast<float>(i), earlier.samples[static_cast<std::size_t>(i)]},
                    {static_cast<float>(i + 1), earlier.samples[static_cast<std::size_t>(i + 1)]},
                    earlier.color);
            }
        }
        picture.setPenWidth(pen);
    }

    // The curve keeps the pen the previous tick left: solid and 2 pixels wide (the box's
    // 1-pixel pen at its very first tick).
    const int samples = static_cast<int>(CaptureSamples.size());
    const int last = std::min(view.Left + view.Width, samples - 1);
    for (int i = std::max(0, static_cast<int>(view.Left)); i < last; ++i) {
        picture.drawLine(
            {static_cast<float>(i), CaptureSamples[static_cast<std::size_t>(i)]},
            {static_cast<float>(i + 1), CaptureSamples[static_cast<std::size_t>(i + 1)]},
            kCurveColor);
    }

    picture.setPenWidth(1);
    picture.setPenStyle(PenStyle::Dot);
    if (Dragging) picture.drawBox(DragAnchor, DragPoint, kDragBoxColor);

    picture.setPenStyle(PenStyle::Solid);
    const auto left = static_cast<float>(view.Left);
    const auto right = static_cast<float>(view.Left + view.Width);
    picture.drawLine({left, 0.0F}, {right, 0.0F}, kZeroLineColor);
    picture.drawLine({left, testValue}, {right, testValue}, kSetPointColor);
    if (!Earlier.empty()) drawLegend(picture);
    picture.setPenWidth(2);
}

void ResponsePlot::drawLegend(PlotCanvas& picture) const {
    const int count = static_cast<int>(Earlier.size()) + 1;
    int widest = picture.pixelTextWidth(NewestLegend);
    for (const EarlierCapture& earlier : Earlier)
        widest = std::max(widest, picture.pixelTextWidth(earlier.legend));
    const LegendGround ground = legendGround(count, widest);
    picture.fillPixelRect(ground.topLeft, ground.bottomRight, kLegendGround, kLegendOutline);
    const auto line = [&](int index, Rgb color, const QString& text) {
        const LegendRow row = legendRow(index, count);
        picture.drawPixelLine(row.swatchFrom, row.swatchTo, 2, color);
        picture.drawPixelText(row.textBaseline, text, legendTextColor(color));
    };
    line(0, kCurveColor, NewestLegend);
    int index = 1;
    for (auto it = Earlier.rbegin(); it != Earlier.rend(); ++it)
        line(index++, it->color, it->legend);
}

void ResponsePlot::MouseDown(int button, PlotPoint at, bool commFault) {
    if (!commFault) return;
    if (button == kLeftButton) {
        // At the deepest level the anchor keeps its old value; the release steps back.
        if (ZoomLevel < kDeepestLevel) DragAnchor = at;
    } else if (button == kRightButton) {
        ZoomLevel = 0;
    }
}

void ResponsePlot::MouseMove(int buttons, PlotPoint at, bool commFault) {
    if (!commFault) return;
    if (buttons == 0) {
        Dragging = false;
    } else if (buttons == kLeftButton) {
        // Unclamped: the box may reach outside the view while the button is held.
        Dragging = true;
        DragPoint = at;
    }
}

// The release leaves Dragging as it is: the dotted box stays, from the anchor to the clamped
// release point and drawn in the new view's scale, until the mouse next moves with no button
// held.
void ResponsePlot::MouseUp(int button, PlotPoint at, bool commFault) {
    if (!commFault || button != kLeftButton) return;
    if (ZoomLevel >= kDeepestLevel) {
        --ZoomLevel;
        return;
    }
    const ZoomView from = currentView();
    DragPoint = clampToView(from, at);
    if (isZoomDrag(DragAnchor, DragPoint)) {
        if (const auto view = zoomedView(from, DragAnchor, DragPoint)) {
            ++ZoomLevel;
            ZoomHistory[static_cast<std::size_t>(ZoomLevel)] = *view;
            return;
        }
    }
    // A click, a box too small in either direction, or one with nothing inside the view:
    // back one level.
    if (ZoomLevel > 0) --ZoomLevel;
}

}  // namespace veltrane::plot
