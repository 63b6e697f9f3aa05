#pragma once

#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>

namespace veltrane::ui {

// The windows are designed in "MS Sans Serif" and "宋体" at fixed sizes, and their captions
// are placed to fit those faces. Where the system lacks them, Qt would take its default sans,
// which is wider, and cut captions at the edge of their boxes. These are the installed faces
// with close metrics, in order of preference: Liberation Sans (Arial metrics) for the sans,
// a Song (serif) CJK face for 宋体. Debian ships them in fonts-liberation and fonts-noto-cjk.
// Windows has the design faces themselves. But Qt draws a bitmap face there one size too
// large: it lists each size by its cell height and asks GDI for that height as the character
// height, so "MS Sans Serif" 8.25 pt comes out in the 10 pt bitmap. On Windows the bitmap
// "MS Sans Serif" is therefore drawn in "Microsoft Sans Serif", the outline face Windows
// carries with its metrics, and "宋体" (an outline face) as itself, by its English name
// "SimSun".
struct DesignFontFamily {
    QString family;
    QStringList substitutes;
};
const std::vector<DesignFontFamily>& designFontFamilies();

// The font of a window or control designed in `family` at `points`: on Windows with the
// faces it is drawn in first, elsewhere as named, for installDesignFonts to map.
QFont designFont(const QString& family, double points);

// Makes every font that names a design family use its substitutes, and has text drawn with
// full hinting: the captions were placed for faces whose letters sit on whole pixels, as
// Windows draws "MS Sans Serif", and full hinting gives the substitutes the same whole-pixel
// widths ("Proportional Gain :" is 90 px in Liberation Sans 8.25 pt, the room the design
// leaves it, against 92 px unhinted). Called once at start-up, after the application object
// exists and before any window is made (the widget tests do the same); sizes stay as designed.
void installDesignFonts();

}  // namespace veltrane::ui
