/*
 * Records drawing calls in a list so that tests can check what was drawn, in which order and with
 * which pen. The setters just change the current scale and pen, and each drawing call appends an
 * Op holding a copy of the state it was drawn with. Later changes therefore do not alter earlier
 * entries. Tests read the list directly or filter it by text or by line colour.
 */
#pragma once

#include <vector>

#include "plot/plot_canvas.h"

namespace veltrane::plot::test {

// A picture box that records what is drawn on it, with the pen each line was drawn with.
class RecordingCanvas final : public PlotCanvas {
public:
    enum class Kind { Clear, Line, Box, PixelLine, Text, Ground };
    // Line and Box use a and b in plot coordinates; PixelLine and Ground use pixelA and pixelB.
    // Text sets just pixelA, the left end of its baseline. The last three members have defaults so
    // that the plot-coordinate calls can leave them out.
    struct Op {
        Kind kind;
        PlotPoint a;
        PlotPoint b;
        Rgb color;
        int penWidth;
        PenStyle penStyle;
        ZoomView scale;
        QString text = {};
        PixelIndex pixelA = {};
        PixelIndex pixelB = {};
    };

    // Adds an entry and keeps the earlier ones; a test that wants a fresh list empties ops itself.
    void clear() override { ops.push_back({Kind::Clear, {}, {}, {}, penWidth, penStyle, scale}); }
    void setScale(const ZoomView& view) override {
        scale = view;
        ++scaleChanges;
    }
    void setPenWidth(int pixels) override { penWidth = pixels; }
    void setPenStyle(PenStyle style) override { penStyle = style; }
    void drawLine(PlotPoint from, PlotPoint to, Rgb color) override {
        ops.push_back({Kind::Line, from, to, color, penWidth, penStyle, scale});
    }
    void drawBox(PlotPoint a, PlotPoint b, Rgb color) override {
        ops.push_back({Kind::Box, a, b, color, penWidth, penStyle, scale});
    }

    int currentPenWidth() const override { return penWidth; }
    // The width comes from the argument and the style is solid, so the current pen is neither used
    // nor changed.
    void drawPixelLine(PixelIndex from, PixelIndex to, int width, Rgb color) override {
        ops.push_back(
            {Kind::PixelLine, {}, {}, color, width, PenStyle::Solid, scale, {}, from, to});
    }
    void drawPixelText(PixelIndex baselineLeft, const QString& text, Rgb color) override {
        ops.push_back(
            {Kind::Text, {}, {}, color, penWidth, penStyle, scale, text, baselineLeft, {}});
    }
    // Six pixels a character, as a small font about draws them.
    int pixelTextWidth(const QString& text) const override {
        // A fixed width keeps layout checks independent of installed fonts: ten characters take 60
        // pixels.
        return 6 * static_cast<int>(text.size());
    }
    void fillPixelRect(PixelIndex topLeft, PixelIndex bottomRight, Rgb fill, Rgb outline) override {
        ops.push_back(
            {Kind::Ground, {}, {}, fill, 1, PenStyle::Solid, scale, {}, topLeft, bottomRight});
        // Op has no place for a second colour, so just the latest outline is kept.
        groundOutline = outline;
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const Op& op : ops) {
            if (op.kind == Kind::Text) out.push_back(op.text);
        }
        return out;
    }

    // Kind::Line alone counts, which leaves out a legend swatch (PixelLine) in the same colour as
    // its curve.
    std::vector<Op> linesIn(Rgb color) const {
        std::vector<Op> out;
        for (const Op& op : ops) {
            if (op.kind == Kind::Line && op.color == color) out.push_back(op);
        }
        return out;
    }

    // Emptying this list leaves pen and scale as they were, so the next tick starts with the pen
    // the last one left.
    std::vector<Op> ops;
    Rgb groundOutline{};
    ZoomView scale;
    int scaleChanges = 0;
    int penWidth = 1;  // a fresh box draws with a 1-pixel solid pen
    PenStyle penStyle = PenStyle::Solid;
};

}  // namespace veltrane::plot::test
