#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <QColor>
#include <QImage>

#include "plot/plot_canvas.h"

class QPainter;

namespace veltrane::plot {

// A colour of the plot as Qt paints it.
QColor toColor(Rgb rgb);

// Picture1's persistent image, 437 x 206 pixels, with the picture box's drawing state: the
// user scale and a pen that keeps its width and style between drawings. The widget shows
// the image; the plot draws into it, and clearing restores the fixed background.
class PictureBox final : public PlotCanvas {
public:
    PictureBox();
    ~PictureBox() override;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    // The fixed background: fill, two-pixel frame (black outside, grey inside) and the grid
    // that splits the picture into 4 x 4 cells.
    static const QImage& background();

    // Everything drawn so far; drawing in progress is finished first.
    const QImage& image();
    const ZoomView& scale() const { return m_scale; }
    int penWidth() const { return m_penWidth; }
    PenStyle penStyle() const { return m_penStyle; }

    void clear() override;
    void setScale(const ZoomView& scale) override { m_scale = scale; }
    void setPenWidth(int pixels) override { m_penWidth = pixels; }
    void setPenStyle(PenStyle style) override { m_penStyle = style; }
    void drawLine(PlotPoint from, PlotPoint to, Rgb color) override;
    void drawBox(PlotPoint a, PlotPoint b, Rgb color) override;
    int currentPenWidth() const override { return m_penWidth; }
    void drawPixelLine(PixelIndex from, PixelIndex to, int width, Rgb color) override;
    void drawPixelText(PixelIndex baselineLeft, const QString& text, Rgb color) override;
    int pixelTextWidth(const QString& text) const override;
    void fillPixelRect(PixelIndex topLeft, PixelIndex bottomRight, Rgb fill, Rgb outline) override;

    // Ends the painter a tick drew with, so the image can be shown or saved.
    void finishDrawing();

private:
    QPainter& painterFor(Rgb color);

    QImage m_image;
    // Until a capture sets the plot's scale, the box keeps its design scale: twips, from
    // the top left corner.
    ZoomView m_scale{0.0F, 0, 3090.0F, 6555};
    int m_penWidth = 1;
    PenStyle m_penStyle = PenStyle::Solid;
    std::unique_ptr<QPainter> m_painter;
};

// The picture a capture taken with the step amplitude testValue gives once the window's
// redraw timer has run over it: the full view, the curve two pixels wide, the zero line and
// the set-point line. The window saves this as its PNG export; the command line draws it
// from a capture of its own.
QImage capturePicture(std::span<const std::int16_t> values, float testValue);

// The picture as the bytes of a PNG file; empty when it could not be encoded.
QByteArray pngBytes(const QImage& picture);

}  // namespace veltrane::plot
