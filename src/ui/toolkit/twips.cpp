#include "ui/toolkit/twips.h"

namespace veltrane::ui {

int twipsToPixels(int twips) {
    // Round half away from zero in integers, so that negative places (a frame drawn a few
    // twips above its window) mirror the positive ones.
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((-twips + half) / kTwipsPerPixel);
}

QPoint twipsToPixels(int left, int top) {
    return {twipsToPixels(left), twipsToPixels(top)};
}

QSize twipsSizeToPixels(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

QRect twipsRectToPixels(int left, int top, int width, int height) {
    return {twipsToPixels(left, top), twipsSizeToPixels(width, height)};
}

}  // namespace veltrane::ui
