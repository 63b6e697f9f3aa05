#pragma once

#include <cmath>
#include <optional>

namespace veltrane::plot {

// The one rule for the steps between an axis's ticks: 1, 2 or 5 times a power of ten. The
// steps are tried smallest first, from the power of ten at or below least (1e-6 at the
// smallest), up to sixty decades on; the first that fits(step) takes is the step, nullopt
// when none is.
template <typename Fits>
std::optional<double> FirstStep125(double least, Fits fits) {
    constexpr int kDecades = 60;
    double power = std::pow(10.0, std::floor(std::log10(least > 1e-6 ? least : 1e-6)));
    for (int decade = 0; decade < kDecades; ++decade, power *= 10.0) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (fits(factor * power)) return factor * power;
        }
    }
    return std::nullopt;
}

}  // namespace veltrane::plot
