#pragma once

#include <cstddef>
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
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The smallest and largest value of each block of kBlockSamples consecutive samples of one
// register, kept up to date as the samples arrive (the last block holds what has arrived of
// it). A column that covers an hour's 180 000 samples reads some 2 800 blocks instead; the
// summary of an hour of eighteen registers takes about 200 kB.
inline constexpr std::size_t kBlockSamples = 64;
class BlockSummary {
public:
    void add(std::uint16_t value);
    void clear();
    std::size_t samples() const { return m_samples; }
    std::uint16_t min(std::size_t block) const { return m_min[block]; }
    std::uint16_t max(std::size_t block) const { return m_max[block]; }

private:
    std::size_t m_samples = 0;
    std::vector<std::uint16_t> m_min;
    std::vector<std::uint16_t> m_max;
};

// The columns of the time span [fromS, toS) cut into `columns` equal parts; times ascending.
// Column i covers [fromS + i w, fromS + (i + 1) w) with w = (toS - fromS) / columns. Only
// the samples inside the span are visited (two binary searches find them).
std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values, double fromS,
                                      double toS, int columns);

// The same columns, each found by a binary search for its last sample, its smallest and
// largest value read from the whole blocks it covers and the samples at its two ends; the
// result is the one above, sample for sample. `blocks` summarises `values`.
std::vector<ColumnSpan> MinMaxColumns(const std::vector<double>& times,
                                      const std::vector<std::uint16_t>& values,
                                      const BlockSummary& blocks, double fromS, double toS,
                                      int columns);

}  // namespace veltrane::recorder
