#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>

namespace veltrane::cli {

// The step PNG of the command line: the window's plot of the capture framed with a title,
// the current axis in amperes and the sample axis, each with values at round steps.
// Text needs the system's fonts, so the program runs with a GUI application object (the
// offscreen platform when there is no display).
struct StepChart {
    QImage image;
    QPoint plotAt;  // where the window's 437 x 206 plot sits in the image
};

// The values an axis from low to high is marked at: the multiples of a round step (1, 2 or 5
// x 10^n) that lie in the range, the step the smallest that gives at most maxCount marks
// (0 .. 199: 0, 50, 100, 150; -6 .. 6: -6, -4, ..., 6).
std::vector<double> RoundTicks(double low, double high, int maxCount);

// title: "Step response: P 1200, I 300, step 2 A".
StepChart stepChart(std::span<const std::int16_t> capture, float testValue, const QString& title);

}  // namespace veltrane::cli
