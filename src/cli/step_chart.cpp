#include "cli/step_chart.h"

#include "link/translation.h"

#include <cmath>

#include <QFont>
#include <QPainter>

#include "plot/axis_steps.h"
#include "plot/picture_box.h"

namespace veltrane::cli {

namespace {

// Room around the plot: the title above, the current's values and name on the left, the
// samples' values and name below.
constexpr int kLeft = 64;
constexpr int kTop = 36;
constexpr int kRight = 24;
constexpr int kBottom = 44;

constexpr int kMostTicks = 7;  // per axis
constexpr int kTickPx = 4;     // the mark's length outside the plot

// A value at a mark: "1.5", "-3", "150".
QString tickText(double value) {
    if (std::abs(value) < 1e-9) value = 0.0;
    return QString::number(value, 'g', 6);
}

}  // namespace

std::vector<double> RoundTicks(double low, double high, int maxCount) {
    std::vector<double> ticks;
    if (!(high > low) || maxCount < 1) {
        if (high == low && std::isfinite(low)) ticks.push_back(low);
        return ticks;
    }
    const auto first = [low](double step) { return std::ceil(low / step - 1e-9); };
    const auto last = [high](double step) { return std::floor(high / step + 1e-9); };
    // The smallest step of the axes' rule whose ticks fit the count.
    const std::optional<double> step =
        plot::FirstStep125((high - low) / maxCount, [&](double candidate) {
            return last(candidate) - first(candidate) + 1 <= maxCount;
        });
    if (!step) return ticks;
    for (double k = first(*step); k <= last(*step); k += 1.0) ticks.push_back(k * *step);
    return ticks;
}

StepChart stepChart(std::span<const std::int16_t> capture, float testValue, const QString& title) {
    const QImage plot = plot::capturePicture(capture, testValue);
    StepChart chart;
    chart.plotAt = QPoint(kLeft, kTop);
    chart.image =
        QImage(plot.width() + kLeft + kRight, plot.height() + kTop + kBottom, QImage::Format_RGB32);
    chart.image.fill(Qt::white);

    QPainter painter(&chart.image);
    painter.drawImage(chart.plotAt, plot);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);

    // The full view the window draws: +3 x the step at the top to -3 x at the bottom (0.2 A
    // without a step), samples 0 to the last one left to right.
    const double fullScale = testValue == 0.0F ? 0.2 : 3.0 * static_cast<double>(testValue);
    const double lastSample = capture.empty() ? 0.0 : static_cast<double>(capture.size() - 1);
    // Marks at round values, each where its value lies on the plot (which keeps the window's
    // own grid of four cells).
    const int bottom = kTop + plot.height() - 1;
    for (const double amps : RoundTicks(-fullScale, fullScale, kMostTicks)) {
        const int y = kTop + static_cast<int>(std::lround((plot.height() - 1) * (fullScale - amps) /
                                                          (2.0 * fullScale)));
        painter.drawLine(kLeft - kTickPx, y, kLeft - 1, y);
        painter.drawText(QRect(0, y - 8, kLeft - kTickPx - 3, 16),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(amps));
    }
    for (const double sample : RoundTicks(0.0, lastSample, kMostTicks)) {
        const int x =
            kLeft + (lastSample > 0.0
                         ? static_cast<int>(std::lround((plot.width() - 1) * sample / lastSample))
                         : 0);
        painter.drawLine(x, bottom + 1, x, bottom + kTickPx);
        painter.drawText(QRect(x - 30, bottom + kTickPx + 1, 60, 16), Qt::AlignCenter,
                         tickText(sample));
    }
    painter.drawText(QRect(kLeft, kTop + plot.height() + 20, plot.width(), 18), Qt::AlignCenter,
                     link::translated("cli", "sample (one per capture period)"));
    painter.save();
    painter.translate(14, kTop + plot.height() / 2);
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter,
                     link::translated("cli", "current (A)"));
    painter.restore();
    QFont titleFont = font;
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRect(kLeft, 4, plot.width(), kTop - 8), Qt::AlignCenter, title);
    return chart;
}

}  // namespace veltrane::cli
