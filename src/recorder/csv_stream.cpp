/*
 * Turns samples into CSV lines and carries them through a stream to a file, keeping count of what
 * the sink has accepted. CsvStream gathers lines, starting with the header, and hands them over in
 * batches; its counters move only after a successful hand-over, so they hold for the end report.
 * CsvFileSink tracks the length of whole lines and cuts the file back to it after a failed write.
 * FinishCsvFile comes last: it flushes the stream, then either finishes the file or abandons it
 * and words the reason.
 */
#include "recorder/csv_stream.h"

#include "link/translation.h"

#include <cmath>

namespace veltrane::recorder {

QByteArray CsvHeader(const RegisterList& registers, CsvLayout layout) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    const bool readings = layout == CsvLayout::Readings;
    QByteArray line = readings ? "time_ms" : "time_s";
    for (const std::uint16_t reg : registers) {
        line += ',' + (readings ? RegisterKey(reg) : ColumnName(reg)).toLatin1();
    }
    if (layout == CsvLayout::RecordingWithGaps) line += ",gap_s";
    return line + '\n';
}

QByteArray CsvLine(const Sample& sample, CsvLayout layout) {
    // A sample at 0.02 s is written as "20" in the readings' layout and as "0.020" in the other
    // two.
    QByteArray line = layout == CsvLayout::Readings
                          ? QByteArray::number(std::llround(sample.timeS * 1000.0))
                          : QByteArray::number(sample.timeS, 'f', 3);
    for (const std::uint16_t value : sample.values) line += ',' + QByteArray::number(value);
    if (layout == CsvLayout::RecordingWithGaps) {
        // The comma goes out even without a gap, so each row has as many fields as the header.
        line += ',';
        if (sample.gapS > 0.0) line += QByteArray::number(sample.gapS, 'f', 3);
    }
    return line + '\n';
}

QString CsvFileSink::open(const QString& path) {
    m_whole = 0;
    m_error.clear();
    return m_file.open(path);
}

bool CsvFileSink::write(const QByteArray& lines) {
    const QString failed = m_file.write(lines);
    if (failed.isEmpty()) {
        // Counted only after success: on failure the total must still be the length before this
        // write, since the cut below goes back to it.
        m_whole += lines.size();
        return true;
    }
    m_error = failed;
    // Whatever part of the lines reached the disk goes again, and the file ends whole.
    m_file.cutTo(m_whole);
    return false;
}

CsvStream::CsvStream(CsvSink& sink, const RegisterList& registers, std::uint64_t nowMs,
                     CsvLayout layout)
    : m_sink(sink),
      m_layout(layout),
      m_pending(CsvHeader(registers, layout)),
      m_lastFlushMs(nowMs),
      m_lastAddMs(nowMs) {
    // The result needs no check here: a failed header sets m_failed, and the next add() or
    // finish() returns false.
    if (m_layout == CsvLayout::Readings) flush();
}

bool CsvStream::add(const Sample& sample, std::uint64_t nowMs) {
    if (m_failed) return false;
    m_pending += CsvLine(sample, m_layout);
    m_pendingUpToS = sample.timeS;
    ++m_pendingSamples;
    // With samples every 300 ms from a start at 0, the sum below is 600 at 300 ms, 900 at 600 ms
    // and 1200 at 900 ms, so the flush comes at 900 ms and not at 1200 ms. The differences are
    // unsigned, so nowMs must not run backwards.
    const std::uint64_t gap = nowMs - m_lastAddMs;
    m_lastAddMs = nowMs;
    // Flushed now when waiting for the next sample would hold these lines past the second.
    if (m_layout == CsvLayout::Readings || nowMs - m_lastFlushMs + gap >= kFlushMs) {
        m_lastFlushMs = nowMs;
        return flush();
    }
    return true;
}

bool CsvStream::finish() {
    if (m_failed) return false;
    return flush();
}

bool CsvStream::flush() {
    // Nothing pending counts as success, so finish() straight after a flush writes nothing.
    if (m_pending.isEmpty()) return true;
    ++m_flushes;
    if (!m_sink.write(m_pending)) {
        // The sample counters stay at the last accepted batch.
        m_failed = true;
        return false;
    }
    m_pending.clear();
    m_writtenUpToS = m_pendingUpToS;
    m_samplesWritten += m_pendingSamples;
    m_pendingSamples = 0;
    return true;
}

QString FinishCsvFile(CsvStream& csv, CsvFileSink& sink) {
    parameters::GrowingFile& file = sink.file();
    // "cannot write PATH: WHY; WHAT BECAME OF IT", where an old file of that name is as it
    // was before what became of the recording.
    const auto said = [&file](const QString& why, QString what, bool old) {
        if (old) {
            what = link::translated("recorder", "%1 is as it was, %2").arg(file.path(), what);
        }
        return link::translated("recorder", "cannot write %1: %2; %3").arg(file.path(), why, what);
    };
    if (csv.finish()) {
        const QString failed = file.finish();
        if (failed.isEmpty()) return {};
        return said(failed,
                    link::translated("recorder", "the recording is in %1").arg(file.location()),
                    file.replacesAFile());
    }
    file.abandon();
    const bool some = csv.samplesWritten() != 0;
    // After a failed flush this is the time of the last batch taken whole, not of the last sample
    // added.
    const double upToS = csv.writtenUpToS();
    if (!file.beside()) {
        // A device or a FIFO: what went out is there.
        return said(csv.error(),
                    some ? link::translated("recorder", "it holds the samples up to %1 s")
                               .arg(upToS, 0, 'f', 3)
                         : link::translated("recorder", "it holds no samples"),
                    false);
    }
    QString what;
    if (file.location().isEmpty()) {
        what = link::translated("recorder", "nothing of the recording reached the disk");
    } else if (!some) {
        what = link::translated("recorder", "%1 holds no samples").arg(file.location());
    } else {
        what = link::translated("recorder", "the samples up to %1 s are in %2")
                   .arg(upToS, 0, 'f', 3)
                   .arg(file.location());
    }
    return said(csv.error(), what, file.replacesAFile());
}

}  // namespace veltrane::recorder
