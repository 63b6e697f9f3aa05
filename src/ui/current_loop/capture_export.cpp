/*
 * Builds the text of the plot's tooltip: a fixed block of mouse and keyboard hints, then a last
 * part that depends on whether metrics are given.
 */
#include "ui/current_loop/capture_export.h"

#include "link/translation.h"

namespace veltrane::ui::current_loop {

QString plotToolTip(const std::optional<StepMetrics>& metrics) {
    QString tip = link::translated(
        "ui_current_loop",
        "Drag a box to zoom in, click to go back one level, right-click for the full view.\n"
        "The plot keeps the last five tests; Delete, or Clear in the menu of Shift+right-click,\n"
        "the Menu key or Shift+F10, forgets all but the newest.\n"
        "Ctrl+S saves the response as CSV or the plot as PNG; Ctrl+C copies the plot.\n"
        "Ctrl+T auto-tunes the gains with a series of tests; Esc or Cancel stops it.");
    tip += QLatin1Char('\n');
    // The figures are copied into the text, so a tooltip already set keeps the old ones until it
    // is built again.
    tip += metrics ? metricsSummary(*metrics)
                   : link::translated("ui_current_loop", "No capture yet: press Test.");
    return tip;
}

}  // namespace veltrane::ui::current_loop
