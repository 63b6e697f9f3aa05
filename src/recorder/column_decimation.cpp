/*
 * Reduces a time-ordered recording to the smallest, largest, first and last value for each column
 * of a graph. One MinMaxColumns walks every sample in the range; the other finds each column's run
 * by binary search and lets spanOf read whole blocks from a BlockSummary. For the two to agree,
 * the summary must have been fed the same values in the same order, and cleared whenever they are.
 */
#include "recorder/column_decimation.h"

#include <algorithm>

namespace veltrane::recorder {

void BlockSummary::add(std::uint16_t value) {
    // The first sample of a block opens a new entry; later ones narrow or widen the last entry.
    // The last block's figures may thus cover only part of a block.
    if (m_samples % kBlockSamples == 0) {
        m_min.push_back(value);
        m_max.push_back(value);
    } else {
        m_min.back() = std::min(m_min.back(), value);
        m_max.back() = std::max(m_max.back(), value);
    }
    ++m_samples;
}

void BlockSummary::clear() {
    // The count must go back to zero with the lists, or the next add could call back() on an empty
    // vector.
    m_samples = 0;
    m_min.clear();
    m_max.clear();
}

std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values, double fromS,
                                      double toS, int columns) {
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(std::max(columns, 0)));
    // Written as a negation so that a NaN bound also ends here, with the columns left unfilled.
    if (columns <= 0 || !(toS > fromS)) return spans;
    const double perColumn = static_cast<double>(columns) / (toS - fromS);
    auto it = std::lower_bound(times.begin(), times.end(), fromS);
    // The range is half open: a sample exactly at toS is left out.
    const auto end = std::lower_bound(it, times.end(), toS);
    for (; it != end; ++it) {
        const auto i = static_cast<std::size_t>(it - times.begin());
        // From 0 to 10 s in 5 columns, perColumn is 0.5 and 3 s falls in column 1. The limit
        // catches a time just below toS whose product rounds up to columns.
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

namespace {

// The smallest and largest of values[from, to), from > to never: whole blocks from the
// summary, the samples before the first and after the last whole block one by one.
void spanOf(const std::vector<std::uint16_t>& values, const BlockSummary& blocks,
            std::size_t from, std::size_t to, ColumnSpan& span) {
    std::uint16_t low = values[from];
    std::uint16_t high = low;
    const auto visit = [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
    };
    // Rounded up, while endBlock is rounded down, so only blocks wholly inside the range count.
    // With blocks of 4 and samples 3 to 13 (to = 14), these are blocks 1 and 2; samples 3, 12 and
    // 13 are visited singly.
    const std::size_t firstBlock = (from + kBlockSamples - 1) / kBlockSamples;
    const std::size_t endBlock = to / kBlockSamples;
    // Without a whole block the edges could overrun: for samples 5 and 6 in blocks of 4,
    // firstBlock is 2, and the first visit would run on to sample 7.
    if (firstBlock >= endBlock) {
        visit(from, to);
    } else {
        visit(from, firstBlock * kBlockSamples);
        for (std::size_t b = firstBlock; b < endBlock; ++b) {
            low = std::min(low, blocks.min(b));
            high = std::max(high, blocks.max(b));
        }
        visit(endBlock * kBlockSamples, to);
    }
    span = {true, low, high, values[from], values[to - 1]};
}

}  // namespace

std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values,
                                      const BlockSummary& blocks, double fromS, double toS,
                                      int columns) {
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(std::max(columns, 0)));
    if (columns <= 0 || !(toS > fromS)) return spans;
    const double perColumn = static_cast<double>(columns) / (toS - fromS);
    // The column of a time exactly as the sample-by-sample walk computes it; it never falls
    // as the time grows, so each column's samples are one run found by a binary search.
    const auto columnOf = [&](double t) {
        return std::min(columns - 1, static_cast<int>((t - fromS) * perColumn));
    };
    auto it = std::lower_bound(times.begin(), times.end(), fromS);
    const auto end = std::lower_bound(it, times.end(), toS);
    while (it != end) {
        const int c = columnOf(*it);
        // The sample at it always satisfies the test, so next lies beyond it: the loop advances
        // and spanOf never gets an empty run.
        const auto next =
            std::partition_point(it, end, [&](double t) { return columnOf(t) <= c; });
        spanOf(values, blocks, static_cast<std::size_t>(it - times.begin()),
               static_cast<std::size_t>(next - times.begin()), spans[static_cast<std::size_t>(c)]);
        it = next;
    }
    return spans;
}

}  // namespace veltrane::recorder
