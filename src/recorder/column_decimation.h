#pragma once

#include <cstdint>
#include <vector>

namespace veltrane::recorder {

// The samples one pixel column of the plot covers, as the column draws them: a vertical
// stroke from the smallest to the largest. An hour of samples is drawn as at most one stroke
// per column, never sample by sample.
struct ColumnSpan {
    bool any = false;  // no sample falls into the column
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    std::uint16_t first = 0;  // the column's first and last sample, for joining neighbours
    std::uint16_t last = 0;
};

// The columns of the time span [fromS, toS) cut into `columns` equal parts; times ascending.
// Column i covers [fromS + i w, fromS + (i + 1) w) with w = (toS - fromS) / columns. Only
// the samples inside the span are visited (two binary searches find them).
std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values, double fromS,
                                      double toS, int columns);

}  // namespace veltrane::recorder
