// DrawTick of a 200-sample capture into the 437 x 206 picture, offscreen, timed tick by tick.
// The tick runs every 100 ms; the goal is at most 1 ms for one redraw.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QGuiApplication>

#include "plot/picture_box.h"
#include "plot/response_plot.h"
#include "sim/step_response.h"

namespace {

using veltrane::plot::kLeftButton;
using veltrane::plot::PictureBox;
using veltrane::plot::ResponsePlot;

constexpr int kTicks = 2000;
constexpr double kGoalMs = 1.0;

struct Figures {
    double medianMs;
    double p99Ms;
    double worstMs;
};

// The plot is const here, so the ticks repeat one view. finishDrawing() lies inside the timed
// span, so work it completes for the tick is counted too.
Figures timeTicks(const ResponsePlot& plot, PictureBox& box, float testValue) {
    std::vector<double> ms;
    ms.reserve(kTicks);
    for (int i = 0; i < kTicks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        plot.DrawTick(box, testValue, false);
        box.finishDrawing();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 2000 sorted times these are the entries at 1000, 1980 and 1999. Multiplying by 99
    // before dividing by 100 matters: in integers, 99 / 100 first would give 0 and so the fastest
    // tick.
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

const char* verdict(double ms) {
    // The limit is inclusive: exactly 1.0 ms is still "ok".
    return ms <= kGoalMs ? "ok" : "over";
}

// The median and the worst tick are held against the goal; the p99 is printed without a verdict.
void report(const char* name, const Figures& f) {
    std::printf("%-30s median %.3f ms (%s)  p99 %.3f ms  worst %.3f ms (%s)\n", name, f.medianMs,
                verdict(f.medianMs), f.p99Ms, f.worstMs, verdict(f.worstMs));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The simulated drive's response to a 2.5 A step with the factory gains.
    const auto capture = veltrane::sim::simulateStep(1000, 200, 2560);
    const std::vector<std::int16_t> values(capture.begin(), capture.end());
    const float testValue = 2.5F;

    std::printf("DrawTick, 200 samples, 437 x 206 picture, %d ticks each; goal %.0f ms a tick\n",
                kTicks, kGoalMs);
    {
        // Each view gets its own box and plot, so no zoom, drag or earlier curve carries over into
        // the next measurement.
        PictureBox box;
        ResponsePlot plot;
        plot.LoadCapture(values, testValue, box);
        plot.DrawTick(box, testValue, false);  // the first tick sets the 2-pixel pen
        report("full view", timeTicks(plot, box, testValue));
    }
    {
        PictureBox box;
        ResponsePlot plot;
        plot.LoadCapture(values, testValue, box);
        plot.MouseDown(kLeftButton, {20.0F, 6.0F}, true);
        // The button is pressed and moved but not released, so the drag is still under way during
        // the timed ticks.
        plot.MouseMove(kLeftButton, {150.0F, -3.0F}, true);
        plot.DrawTick(box, testValue, false);
        report("full view with the drag box", timeTicks(plot, box, testValue));
    }
    {
        PictureBox box;
        ResponsePlot plot;
        plot.LoadCapture(values, testValue, box);
        plot.MouseDown(kLeftButton, {5.0F, 3.5F}, true);
        // Here the release completes the drag. Its horizontal ends, 5 and 45, are the sample range
        // named in the report.
        plot.MouseUp(kLeftButton, {45.0F, 1.5F}, true);
        // As in the first view, one tick is drawn untimed so that first-time setup stays out of
        // the figures.
        plot.DrawTick(box, testValue, false);
        report("zoomed to samples 5..45", timeTicks(plot, box, testValue));
    }
    {
        // Five tests compared: four earlier curves beneath the newest, and the legend.
        PictureBox box;
        ResponsePlot plot;
        // Only the first argument changes between the captures. They are loaded into the same plot
        // one after another, so the order matters: 2400 comes last and is the newest curve.
        for (std::uint16_t kp : {400, 700, 1000, 1600, 2400}) {
            const auto step = veltrane::sim::simulateStep(kp, 200, 2560);
            const std::vector<std::int16_t> captured(step.begin(), step.end());
            // The conditions passed with each capture carry its own gain, which sets the five
            // apart.
            plot.LoadCapture(
                captured, testValue, box,
                veltrane::parameters::CaptureConditions{static_cast<float>(kp), 200.0F, testValue});
        }
        plot.DrawTick(box, testValue, false);
        report("five captures and the legend", timeTicks(plot, box, testValue));
    }
    // The verdicts are for the reader; the exit code is 0 even when a view is over the goal.
    return 0;
}
