#pragma once

#include "plot/plot_canvas.h"
#include "plot/plot_geometry.h"
#include "plot/response_plot.h"

namespace veltrane::ui::current_loop {

// The plot's names as the window uses them.
using plot::kBackgroundFill;
using plot::kCurveColor;
using plot::kLeftButton;
using plot::kMiddleButton;
using plot::kPlotHeightPx;
using plot::kPlotWidthPx;
using plot::kRightButton;
using plot::kSetPointColor;
using plot::kZeroLineColor;
using plot::PixelIndex;
using plot::PixelPoint;
using plot::pixelToPlot;
using plot::PlotCanvas;
using plot::PlotPoint;
using plot::plotToPixelIndex;
using plot::ResponsePlot;
using plot::Rgb;
using plot::roundHalfEven;
using plot::ZoomView;

}  // namespace veltrane::ui::current_loop
