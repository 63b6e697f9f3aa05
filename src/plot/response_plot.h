#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "parameters/capture_csv.h"
#include "plot/comparison.h"

#include "plot/plot_canvas.h"
#include "plot/plot_geometry.h"

namespace veltrane::plot {

// Mouse buttons as the picture reports them: the button that went down or up, or for a
// move the sum of the buttons held.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// The captured step response with its zoom history and drag state. Drawing and mouse
// handling are its operations; the picture box and the timer belong to the window.
class ResponsePlot {
public:
    static constexpr int kZoomViews = 16;
    static constexpr int kDeepestLevel = kZoomViews - 1;

    // A new capture (register values, 1024 per ampere) taken with the step amplitude
    // testValue: full view at level 0, applied to the picture at once. The window starts
    // its redraw timer after this.
    //
    // With compareAs (what the capture was taken with), the capture takes part in the
    // comparison: the newest one before it, if that took part too, goes beneath it as an
    // earlier capture (the oldest beyond four is forgotten), and the legend names it.
    void LoadCapture(std::span<const std::int16_t> values, float testValue, PlotCanvas& picture,
                     const std::optional<parameters::CaptureConditions>& compareAs = {});
    // "Clear": the earlier captures are forgotten; the newest stays as it is.
    void ClearEarlier() { Earlier.clear(); }
    // A new window life: the earlier captures are forgotten and the newest one, kept from an
    // earlier opening, takes no part in the next comparison.
    void EndComparison();

    // One redraw of the picture with the current view; testValue is the set-point line.
    // Nothing is drawn while the window is minimized. Earlier captures lie beneath the
    // newest, one pixel wide; with any of them there is a legend.
    void DrawTick(PlotCanvas& picture, float testValue, bool minimized) const;

    // The picture's mouse events in plot coordinates. They do nothing at all unless
    // commFault is true, that is while no sequence of the window talks to the drive.
    void MouseDown(int button, PlotPoint at, bool commFault);
    void MouseMove(int buttons, PlotPoint at, bool commFault);
    void MouseUp(int button, PlotPoint at, bool commFault);

    const ZoomView& currentView() const { return ZoomHistory[static_cast<std::size_t>(ZoomLevel)]; }

    std::vector<float> CaptureSamples;  // amperes
    float FullScale = 0.0F;
    std::array<ZoomView, kZoomViews> ZoomHistory{};
    std::int16_t ZoomLevel = 0;
    PlotPoint DragAnchor;
    PlotPoint DragPoint;
    bool Dragging = false;

    // The comparison: earlier captures, oldest first, and the newest one's legend line
    // (empty when it takes no part).
    std::vector<EarlierCapture> Earlier;
    QString NewestLegend;

private:
    void drawLegend(PlotCanvas& picture) const;

    int m_nextColor = 0;
};

}  // namespace veltrane::plot
