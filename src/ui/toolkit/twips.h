#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace veltrane::ui {

// Window designs give places and sizes in twips, 1/1440 inch: 15 twips to a pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;

// Nearest pixel: 4000 twips -> 266.7 -> 267 px, -90 twips -> -6 px.
int twipsToPixels(int twips);

QPoint twipsToPixels(int left, int top);
QSize twipsSizeToPixels(int width, int height);
QRect twipsRectToPixels(int left, int top, int width, int height);

}  // namespace veltrane::ui
