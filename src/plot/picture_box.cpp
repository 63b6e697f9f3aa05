/*
 * Paints the plot into an image in memory through a QPainter that is started by the first drawing
 * call and kept until the image is read or cleared. Plot coordinates go through the current scale
 * to whole pixels, while the legend's calls take pixels directly. Each drawing call gets its pen
 * from painterFor, which rebuilds it from the stored width and style. capturePicture runs the same
 * plot code without a window, and pngBytes encodes a picture.
 */
#include "plot/picture_box.h"

#include <cstring>

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "plot/response_plot.h"

namespace veltrane::plot {

QColor toColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

namespace {

QImage makeBackground() {
    QImage image(kPlotWidthPx, kPlotHeightPx, QImage::Format_RGB32);
    image.fill(toColor(kBackgroundFill));
    const QRgb outer = toColor(kFrameOuter).rgb();
    const QRgb inner = toColor(kFrameInner).rgb();
    const QRgb vertical = toColor(kVerticalGrid).rgb();
    const QRgb horizontal = toColor(kHorizontalGrid).rgb();
    const int right = kPlotWidthPx - 1;
    const int bottom = kPlotHeightPx - 1;

    // Grid first: the frame lies over its ends.
    for (int column : {109, 218, 327}) {
        for (int row = 0; row <= bottom; ++row) image.setPixel(column, row, vertical);
    }
    // Drawn after the vertical lines, so the horizontal colour wins where they cross.
    for (int row : {51, 103, 154}) {
        for (int column = 0; column <= right; ++column) image.setPixel(column, row, horizontal);
    }
    // Frame: columns 0, 1, 435, 436 and rows 0, 1, 204, 205; the inner ring inside the outer.
    for (int column = 1; column < right; ++column) {
        image.setPixel(column, 1, inner);
        image.setPixel(column, bottom - 1, inner);
    }
    for (int row = 1; row < bottom; ++row) {
        image.setPixel(1, row, inner);
        image.setPixel(right - 1, row, inner);
    }
    for (int column = 0; column <= right; ++column) {
        image.setPixel(column, 0, outer);
        image.setPixel(column, bottom, outer);
    }
    for (int row = 0; row <= bottom; ++row) {
        image.setPixel(0, row, outer);
        image.setPixel(right, row, outer);
    }
    return image;
}

QPoint toPixel(const ZoomView& scale, PlotPoint point) {
    const PixelIndex pixel = plotToPixelIndex(scale, point);
    return {pixel.column, pixel.row};
}

}  // namespace

// The deep copy gives each box pixels of its own, apart from the shared background.
PictureBox::PictureBox() : m_image(background().copy()) {}

// Defined here because the unique_ptr's deleter needs QPainter as a complete type. m_painter is
// declared after m_image and so is destroyed before the image it paints on.
PictureBox::~PictureBox() = default;

const QImage& PictureBox::background() {
    static const QImage image = makeBackground();
    return image;
}

const QImage& PictureBox::image() {
    finishDrawing();
    return m_image;
}

void PictureBox::clear() {
    finishDrawing();
    // Same size and format every time: copy the pixels instead of making a new image.
    const QImage& source = background();
    // The copy relies on m_image keeping the background's size and format. bits() detaches first,
    // so a QImage that still shares these pixels keeps its old picture.
    std::memcpy(m_image.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
}

void PictureBox::finishDrawing() {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

// Setting the pen anew on every call is what lets the pixel drawings change the painter's pen
// freely: the next plot line again gets m_penWidth and m_penStyle.
QPainter& PictureBox::painterFor(Rgb color) {
    if (!m_painter) m_painter = std::make_unique<QPainter>(&m_image);
    QPen pen(toColor(color));
    pen.setWidth(m_penWidth);
    pen.setStyle(m_penStyle == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    m_painter->setPen(pen);
    return *m_painter;
}

void PictureBox::drawLine(PlotPoint from, PlotPoint to, Rgb color) {
    painterFor(color).drawLine(toPixel(m_scale, from), toPixel(m_scale, to));
}

void PictureBox::drawBox(PlotPoint a, PlotPoint b, Rgb color) {
    const QPoint first = toPixel(m_scale, a);
    const QPoint second = toPixel(m_scale, b);
    // Four sides through the two corners, so the dots run on around the corners.
    const QPoint corners[] = {
        first, {second.x(), first.y()}, second, {first.x(), second.y()}, first};
    painterFor(color).drawPolyline(corners, 5);
}

void PictureBox::drawPixelLine(PixelIndex from, PixelIndex to, int width, Rgb color) {
    QPainter& painter = painterFor(color);
    QPen pen = painter.pen();
    pen.setWidth(width);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.drawLine(QPoint(from.column, from.row), QPoint(to.column, to.row));
}

namespace {

const QFont& legendFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        // A size in pixels, not points, keeps the text the same height at any screen resolution,
        // as the fixed legend line height needs.
        f.setPixelSize(10);
        return f;
    }();
    return font;
}

}  // namespace

void PictureBox::drawPixelText(PixelIndex baselineLeft, const QString& text, Rgb color) {
    QPainter& painter = painterFor(color);
    painter.setFont(legendFont());
    painter.drawText(QPoint(baselineLeft.column, baselineLeft.row), text);
}

int PictureBox::pixelTextWidth(const QString& text) const {
    // Measured with the font drawPixelText uses, so the legend's ground fits its text; no painter
    // is started for it.
    return QFontMetrics(legendFont()).horizontalAdvance(text);
}

void PictureBox::fillPixelRect(PixelIndex topLeft, PixelIndex bottomRight, Rgb fill, Rgb outline) {
    QPainter& painter = painterFor(outline);
    QPen pen = painter.pen();
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const QRect rect(QPoint(topLeft.column, topLeft.row),
                     QPoint(bottomRight.column, bottomRight.row));
    painter.fillRect(rect, toColor(fill));
    // QRect includes both corners, but drawRect with a one-pixel pen reaches one pixel further
    // right and down. For columns 4 to 10 the outline would end at 11; the adjustment brings it
    // back to 10. It is drawn after the fill, which would otherwise cover it.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QImage capturePicture(std::span<const std::int16_t> values, float testValue) {
    ResponsePlot plot;
    PictureBox box;
    plot.LoadCapture(values, testValue, box);
    // The first tick draws the curve with the box's one-pixel pen; every later tick with the
    // two-pixel pen the tick before left. The second tick is the picture the window keeps.
    plot.DrawTick(box, testValue, false);
    // This tick clears the first one's picture before it draws.
    plot.DrawTick(box, testValue, false);
    // image() ends the painter, and the deep copy stays valid after the local box is gone.
    return box.image().copy();
}

QByteArray pngBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // On failure, whatever was already written to the buffer is dropped.
    if (!picture.save(&buffer, "PNG")) return {};
    return bytes;
}

}  // namespace veltrane::plot
