#include "recorder/column_decimation.h"

#include <algorithm>

namespace veltrane::recorder {

std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values, double fromS,
                                      double toS, int columns) {
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(std::max(columns, 0)));
    if (columns <= 0 || !(toS > fromS)) return spans;
    const double perColumn = static_cast<double>(columns) / (toS - fromS);
    auto it = std::lower_bound(times.begin(), times.end(), fromS);
    const auto end = std::lower_bound(it, times.end(), toS);
    for (; it != end; ++it) {
        const auto i = static_cast<std::size_t>(it - times.begin());
        const int c = std::min(columns - 1, static_cast<int>((*it - fromS) * perColumn));
        ColumnSpan& span = spans[static_cast<std::size_t>(c)];
        const std::uint16_t v = values[i];
        if (!span.any) {
            span = {true, v, v, v, v};
        } else {
            span.min = std::min(span.min, v);
            span.max = std::max(span.max, v);
            span.last = v;
        }
    }
    return spans;
}

}  // namespace veltrane::recorder
