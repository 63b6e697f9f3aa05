#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "parameters/file_io.h"
#include "recorder/recorded_registers.h"
#include "recorder/sampler.h"

namespace veltrane::recorder {

// How a recording is written as CSV: a time column, then a column per register with the
// values as the drive holds them, error records as their numbers.
enum class CsvLayout {
    // "time_s" (seconds from the start, to the millisecond) and the registers named with their
    // numbers ("reg34_analog", "reg16_record0"); lines gathered, handed over at least once a
    // second (CsvStream).
    Recording,
    // The watch's lines of readings: "time_ms" (whole milliseconds from the start) and the
    // registers by their keys ("analog"); the header and each line handed over as they come.
    Readings,
    // As Recording, with a last column "gap_s": empty, or on the first sample after a pause
    // the reader could not avoid, the pause's length in seconds (to the millisecond).
    RecordingWithGaps,
};
QByteArray CsvHeader(const RegisterList& registers, CsvLayout layout = CsvLayout::Recording);
QByteArray CsvLine(const Sample& sample, CsvLayout layout = CsvLayout::Recording);

// Where the CSV goes. A write takes whole lines; false when not all of them were taken.
class CsvSink {
public:
    virtual ~CsvSink() = default;
    virtual bool write(const QByteArray& lines) = 0;
    // Why the last write failed: "No space left on device".
    virtual QString error() const = 0;
};

// A file written as the recording goes (parameters::GrowingFile): a regular file's
// recording grows in a new file beside it, which takes the name when the recording ends
// (FinishCsvFile), so the old file is as it was until then, and after a crash or a full
// disk. A write the disk does not take whole is taken back (the file is cut to its size
// before it), so the file always ends with a whole line.
class CsvFileSink final : public CsvSink {
public:
    // Empty when the file could be created, otherwise why not.
    QString open(const QString& path);
    bool write(const QByteArray& lines) override;
    QString error() const override { return m_error; }
    parameters::GrowingFile& file() { return m_file; }
    const parameters::GrowingFile& file() const { return m_file; }

private:
    parameters::GrowingFile m_file;
    qint64 m_whole = 0;  // bytes of whole lines on the disk
    QString m_error;
};

// Lines gathered and handed to the sink at least once a second: a line waits no longer than
// the second since the last hand-over, judged with the time the samples take to come (the
// last gap between two), so a program killed mid-way leaves a file valid up to its last
// second. The readings' layout hands over its header as the stream is made and every line as
// it comes. After a sink failure nothing more is written and failed() holds.
class CsvStream {
public:
    static constexpr std::uint64_t kFlushMs = 1000;

    CsvStream(CsvSink& sink, const RegisterList& registers, std::uint64_t nowMs,
              CsvLayout layout = CsvLayout::Recording);
    // False once the sink has failed.
    bool add(const Sample& sample, std::uint64_t nowMs);
    // Hands over what is gathered (at the end of the recording).
    bool finish();

    bool failed() const { return m_failed; }
    QString error() const { return m_sink.error(); }
    // The samples the sink has taken, and the time of the last of them.
    std::uint64_t samplesWritten() const { return m_samplesWritten; }
    double writtenUpToS() const { return m_writtenUpToS; }
    std::uint64_t flushes() const { return m_flushes; }

private:
    bool flush();

    CsvSink& m_sink;
    CsvLayout m_layout;
    QByteArray m_pending;
    double m_pendingUpToS = 0.0;
    std::uint64_t m_pendingSamples = 0;
    std::uint64_t m_samplesWritten = 0;
    double m_writtenUpToS = 0.0;
    std::uint64_t m_lastFlushMs;
    std::uint64_t m_lastAddMs;
    std::uint64_t m_flushes = 0;
    bool m_failed = false;
};

// The end of a recording into a file, whatever ended it (its length, a stop, the drive or
// the port, the disk): what is gathered goes out and the file takes its name. Empty when it
// did; otherwise one line that names the file and the system's reason, and where the
// recording is: "cannot write trip.csv: No space left on device; trip.csv is as it was, the
// samples up to 3.500 s are in trip.csv.part-x3Gq9a". The command line and the Recorder
// window both end their files here.
QString FinishCsvFile(CsvStream& csv, CsvFileSink& sink);

}  // namespace veltrane::recorder
