#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "recorder/column_decimation.h"
#include "recorder/recorded_registers.h"
#include "recorder/sampler.h"

namespace veltrane::recorder {

// A new error record, or a change of one, at the moment it was read.
struct Marker {
    double timeS = 0.0;
    int record = 0;          // 0..9, the record that is new or changed
    std::uint16_t value = 0;
    QString text;            // its faults by name: "Over Voltage", "Over Current, Phase Error"
};

// A pause in the samples the reader could not avoid: between the sample before it and the
// one after, lengthS of which the line was not the recorder's.
struct Gap {
    double fromS = 0.0;
    double toS = 0.0;
    double lengthS = 0.0;
};
// "no samples for 10.0 s"
QString GapText(const Gap& gap);

// The faults of a record as a marker names them; "No fault" for a record without one.
QString MarkerText(std::uint16_t record);

// The figures of one register between two cursors.
struct CursorFigures {
    std::size_t samples = 0;  // samples between the cursors, both ends included
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    double mean = 0.0;
    // The value at the later cursor less the value at the earlier one (the last sample read
    // by each time; the first sample for a cursor before it).
    int difference = 0;
};

// The samples of one recording, column by column, with the markers its error records gave.
// An hour at 50 samples a second of all eighteen registers is 180 000 samples: 6.5 MB of
// values and 1.4 MB of times, and 0.2 MB of block summaries for drawing them.
class Recording {
public:
    explicit Recording(RegisterList registers);

    const RegisterList& registers() const { return m_registers; }
    // The column of a register, or -1 when the recording does not read it.
    int columnOf(std::uint16_t reg) const;

    // Appends a sample read for these registers (values in their order). Records that are
    // new or changed against the previous sample give markers (the first sample sets what
    // the records were); returns how many.
    std::size_t append(const Sample& sample);

    std::size_t size() const { return m_times.size(); }
    bool empty() const { return m_times.empty(); }
    const std::vector<double>& times() const { return m_times; }
    const std::vector<std::uint16_t>& column(int index) const {
        return m_columns.at(static_cast<std::size_t>(index));
    }
    // The smallest and largest values of the column, block by block, as the plot reads them.
    const BlockSummary& blocks(int index) const {
        return m_blocks.at(static_cast<std::size_t>(index));
    }
    const std::vector<Marker>& markers() const { return m_markers; }
    const std::vector<Gap>& gaps() const { return m_gaps; }
    // The gap before sample index, if it followed one; 0 otherwise.
    double gapBefore(std::size_t index) const;
    double lastTimeS() const { return m_times.empty() ? 0.0 : m_times.back(); }

    // Samples per second of the last kRateSpanS seconds: the samples that came in them over
    // their length (a shorter recording: the samples after the first over the time since it).
    static constexpr double kRateSpanS = 5.0;
    std::optional<double> rate() const;

    // Figures of column between two cursor times (in either order); nothing when no sample
    // lies between them.
    std::optional<CursorFigures> figures(int column, double cursorA, double cursorB) const;

    // Marks the end of the recording (a silent drive, a lost port, a full disk): the reason
    // at the last sample's time, once.
    void stop(const QString& reason);
    const std::optional<QString>& stopReason() const { return m_stopReason; }

    void clear();

private:
    void compareRecords(const Sample& sample);

    RegisterList m_registers;
    std::vector<double> m_times;
    std::vector<std::vector<std::uint16_t>> m_columns;
    std::vector<BlockSummary> m_blocks;  // one per column
    std::vector<Marker> m_markers;
    std::vector<Gap> m_gaps;
    std::vector<std::size_t> m_gapIndices;  // the sample after each gap
    std::optional<QString> m_stopReason;
    std::vector<int> m_recordColumns;  // the column of record k, or -1
};

// The records that are new or changed from before to after: a drive that logs a fault moves
// its records down by one and puts the new one first, so a shift is found first (the records
// pushed in at the top are new); otherwise each record that differs has changed. Records the
// recording does not read are 0 in both arrays and never differ.
std::vector<int> NewOrChangedRecords(const std::vector<std::uint16_t>& before,
                                     const std::vector<std::uint16_t>& after);

}  // namespace veltrane::recorder
