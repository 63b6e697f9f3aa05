#include "cli/step_chart.h"

#include <cmath>

#include <QFont>
#include <QPainter>

#include "plot/picture_box.h"

namespace veltrane::cli {

namespace {

// Room around the plot: the title above, the current's values and name on the left, the
// samples' values and name below.
constexpr int kLeft = 64;
constexpr int kTop = 36;
constexpr int kRight = 24;
constexpr int kBottom = 44;
constexpr int kGridCells = 4;  // the plot's grid splits it into 4 x 4 cells

// A value at a grid line: "1.5", "-3", "49.8".
QString tickText(double value) {
    if (std::abs(value) < 1e-9) value = 0.0;
    return QString::number(value, 'g', 3);
}

}  // namespace

StepChart stepChart(std::span<const std::int16_t> capture, float testValue, const QString& title) {
    const QImage plot = plot::capturePicture(capture, testValue);
    StepChart chart;
    chart.plotAt = QPoint(kLeft, kTop);
    chart.image = QImage(plot.width() + kLeft + kRight, plot.height() + kTop + kBottom,
                         QImage::Format_RGB32);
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
    for (int k = 0; k <= kGridCells; ++k) {
        const int y = kTop + (plot.height() - 1) * k / kGridCells;
        const QString amps = tickText(fullScale - 2.0 * fullScale * k / kGridCells);
        painter.drawText(QRect(0, y - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter, amps);
        const int x = kLeft + (plot.width() - 1) * k / kGridCells;
        const QString sample = tickText(lastSample * k / kGridCells);
        painter.drawText(QRect(x - 30, kTop + plot.height() + 2, 60, 16), Qt::AlignCenter, sample);
    }
    painter.drawText(QRect(kLeft, kTop + plot.height() + 20, plot.width(), 18), Qt::AlignCenter,
                     QStringLiteral("sample (one per capture period)"));
    painter.save();
    painter.translate(14, kTop + plot.height() / 2);
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter,
                     QStringLiteral("current (A)"));
    painter.restore();
    QFont titleFont = font;
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRect(kLeft, 4, plot.width(), kTop - 8), Qt::AlignCenter, title);
    return chart;
}

}  // namespace veltrane::cli
