/*
 * Keeps one recording in memory, column by column, and derives markers, gaps, the sample rate and
 * cursor figures from it. Each append() compares the error records with the previous sample, notes
 * a gap, then extends the times, the columns and their block summaries together, so one index
 * means the same sample in all of them. The queries find their samples by binary search, which
 * needs sample times that never decrease.
 */
#include "recorder/recording.h"

#include <algorithm>

#include <QStringList>

#include "link/translation.h"
#include "parameters/drive_records.h"
#include "parameters/register_map.h"

namespace veltrane::recorder {

namespace {
constexpr std::size_t kRecords = parameters::reg::kErrorRecordCount;
}

QString MarkerText(std::uint16_t record) {
    const QStringList names = parameters::FaultNames(record);
    return names.isEmpty() ? link::translated("recorder", "No fault")
                           : names.join(QStringLiteral(", "));
}

std::vector<int> NewOrChangedRecords(const std::vector<std::uint16_t>& before,
                                     const std::vector<std::uint16_t>& after) {
    if (before == after) return {};
    const std::size_t n = std::min(before.size(), after.size());
    std::vector<int> changed;
    for (std::size_t k = 0; k < n; ++k) {
        if (before[k] != after[k]) changed.push_back(static_cast<int>(k));
    }
    // The smallest shift s with after[s..] == before[..n-s], unless fewer records changed
    // in place (a run of zeros matches itself at many shifts).
    for (std::size_t s = 1; s < n && s <= changed.size(); ++s) {
        if (std::equal(after.begin() + static_cast<std::ptrdiff_t>(s),
                       after.begin() + static_cast<std::ptrdiff_t>(n), before.begin())) {
            std::vector<int> fresh;
            for (std::size_t k = 0; k < s; ++k) fresh.push_back(static_cast<int>(k));
            return fresh;
        }
    }
    return changed;
}

// The other members are sized from m_registers, not from the parameter, which has been moved from
// by then; this relies on m_registers being declared first.
Recording::Recording(RegisterList registers)
    : m_registers(std::move(registers)), m_columns(m_registers.size()),
      m_blocks(m_registers.size()), m_recordColumns(kRecords, -1) {
    for (std::size_t k = 0; k < kRecords; ++k) {
        m_recordColumns[k] =
            columnOf(static_cast<std::uint16_t>(parameters::reg::kErrorRecords + k));
    }
}

int Recording::columnOf(std::uint16_t reg) const {
    const auto found = std::find(m_registers.begin(), m_registers.end(), reg);
    return found == m_registers.end() ? -1 : static_cast<int>(found - m_registers.begin());
}

std::size_t Recording::append(const Sample& sample) {
    const std::size_t before = m_markers.size();
    // Has to run before the columns grow, because it takes the last value of each column as the
    // previous sample.
    if (!m_times.empty()) compareRecords(sample);
    if (sample.gapS > 0.0) {
        // A gap ahead of the first sample starts at 0.
        m_gaps.push_back({m_times.empty() ? 0.0 : m_times.back(), sample.timeS, sample.gapS});
        // The size before the push below is the index this sample will get. One entry is added per
        // gap, in ascending order, so position i here belongs to m_gaps[i].
        m_gapIndices.push_back(m_times.size());
    }
    m_times.push_back(sample.timeS);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        // The sample must bring a value for each register; at() throws when there are fewer.
        const std::uint16_t value = sample.values.at(c);
        m_columns[c].push_back(value);
        m_blocks[c].add(value);
    }
    return m_markers.size() - before;
}

void Recording::compareRecords(const Sample& sample) {
    std::vector<std::uint16_t> before(kRecords, 0);
    std::vector<std::uint16_t> after(kRecords, 0);
    bool any = false;
    for (std::size_t k = 0; k < kRecords; ++k) {
        const int c = m_recordColumns[k];
        if (c < 0) continue;
        any = true;
        before[k] = m_columns[static_cast<std::size_t>(c)].back();
        after[k] = sample.values.at(static_cast<std::size_t>(c));
    }
    if (!any) return;
    for (const int k : NewOrChangedRecords(before, after)) {
        // A shift reports all records above it by position, including ones the recording does not
        // read; those have no value to show.
        if (m_recordColumns[static_cast<std::size_t>(k)] < 0) continue;
        const std::uint16_t value = after[static_cast<std::size_t>(k)];
        m_markers.push_back({sample.timeS, k, value, MarkerText(value)});
    }
}

std::optional<double> Recording::rate() const {
    if (m_times.size() < 2) return std::nullopt;
    const double whole = m_times.back() - m_times.front();
    if (whole <= 0.0) return std::nullopt;
    // The first sample only starts the clock: five samples over 0.08 s are 4 / 0.08 = 50 a second.
    if (whole <= kRateSpanS) return static_cast<double>(m_times.size() - 1) / whole;
    // The samples that came in the last kRateSpanS seconds.
    const auto from = std::upper_bound(m_times.begin(), m_times.end(), m_times.back() - kRateSpanS);
    // upper_bound leaves out a sample exactly kRateSpanS old, so at a steady 50 a second 250
    // samples count, not 251, and the rate is 250 / 5 = 50.
    return static_cast<double>(m_times.end() - from) / kRateSpanS;
}

double Recording::gapBefore(std::size_t index) const {
    // Finds the first gap at or after index; only an exact hit means that this very sample
    // followed a gap.
    const auto found = std::lower_bound(m_gapIndices.begin(), m_gapIndices.end(), index);
    if (found == m_gapIndices.end() || *found != index) return 0.0;
    return m_gaps[static_cast<std::size_t>(found - m_gapIndices.begin())].lengthS;
}

QString GapText(const Gap& gap) {
    return link::translated("recorder", "no samples for %1 s").arg(gap.lengthS, 0, 'f', 1);
}

std::optional<CursorFigures> Recording::figures(int column, double cursorA,
                                                double cursorB) const {
    const double t0 = std::min(cursorA, cursorB);
    const double t1 = std::max(cursorA, cursorB);
    const auto first = std::lower_bound(m_times.begin(), m_times.end(), t0);
    const auto end = std::upper_bound(m_times.begin(), m_times.end(), t1);
    // Both cursors between the same two samples, or both on one side of the recording, leave the
    // range empty; going on would dereference the end and divide by zero.
    if (first >= end) return std::nullopt;
    const std::vector<std::uint16_t>& values = this->column(column);
    const auto from = values.begin() + (first - m_times.begin());
    const auto to = values.begin() + (end - m_times.begin());
    CursorFigures figures;
    figures.samples = static_cast<std::size_t>(to - from);
    const auto [low, high] = std::minmax_element(from, to);
    figures.min = *low;
    figures.max = *high;
    double sum = 0.0;
    for (auto it = from; it != to; ++it) sum += *it;
    figures.mean = sum / static_cast<double>(figures.samples);
    // The value at a time: the last sample read by then (the first one before the first).
    const auto valueAt = [&](double t) {
        const auto after = std::upper_bound(m_times.begin(), m_times.end(), t);
        const std::size_t index =
            after == m_times.begin() ? 0 : static_cast<std::size_t>(after - m_times.begin()) - 1;
        return static_cast<int>(values[index]);
    };
    // Taken as int, so a fall is negative. With 10 at 1 s and 14 at 2 s, cursors at 0.5 s and 2.5
    // s give 14 - 10 = 4.
    figures.difference = valueAt(t1) - valueAt(t0);
    return figures;
}

void Recording::stop(const QString& reason) {
    // The first reason stays; later calls change nothing until clear().
    if (!m_stopReason) m_stopReason = reason;
}

// The registers and their column lookup stay, so recording can go on with the same set; the next
// sample counts as the first again and gives no markers.
void Recording::clear() {
    m_times.clear();
    for (auto& column : m_columns) column.clear();
    for (auto& blocks : m_blocks) blocks.clear();
    m_markers.clear();
    m_gaps.clear();
    m_gapIndices.clear();
    m_stopReason.reset();
}

}  // namespace veltrane::recorder
