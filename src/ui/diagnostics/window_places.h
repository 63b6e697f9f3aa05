#pragma once

#include <QRect>

#include "ui/diagnostics/error_log_layout.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::diagnostics {

// A place of the diagnostics windows' design, in pixels on this screen.
inline QRect pixels(const TwipsRect& place) {
    return twipsRectToPixels(place.left, place.top, place.width, place.height);
}

}  // namespace veltrane::ui::diagnostics
