#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QPoint>
#include <QString>

namespace veltrane::cli {

// The step PNG of the command line: the window's plot of the capture framed with a title,
// the current axis in amperes and the sample axis, each with values at the plot's grid lines.
// Text needs the system's fonts, so the program runs with a GUI application object (the
// offscreen platform when there is no display).
struct StepChart {
    QImage image;
    QPoint plotAt;  // where the window's 437 x 206 plot sits in the image
};

// title: "Step response: P 1200, I 300, step 2 A".
StepChart stepChart(std::span<const std::int16_t> capture, float testValue, const QString& title);

}  // namespace veltrane::cli
