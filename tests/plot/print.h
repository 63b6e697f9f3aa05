#pragma once

#include <ostream>

#include "plot/plot_geometry.h"

namespace veltrane::plot {

// How GoogleTest shows views and points in a failed expectation.
inline void PrintTo(const ZoomView& v, std::ostream* os) {
    *os << "{Top " << v.Top << ", Left " << v.Left << ", Height " << v.Height << ", Width "
        << v.Width << "}";
}
inline void PrintTo(const PlotPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

}  // namespace veltrane::plot
