#include "recorder/csv_stream.h"

namespace veltrane::recorder {

QByteArray CsvHeader(const RegisterList& registers) {
    QByteArray line = "time_s";
    for (const std::uint16_t reg : registers) line += ',' + ColumnName(reg).toLatin1();
    return line + '\n';
}

QByteArray CsvLine(const Sample& sample) {
    QByteArray line = QByteArray::number(sample.timeS, 'f', 3);
    for (const std::uint16_t value : sample.values) line += ',' + QByteArray::number(value);
    return line + '\n';
}

QString CsvFileSink::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return m_file.errorString();
    }
    m_whole = 0;
    return {};
}

bool CsvFileSink::write(const QByteArray& lines) {
    if (m_file.write(lines) == lines.size() && m_file.flush()) {
        m_whole += lines.size();
        return true;
    }
    m_error = m_file.errorString();
    if (m_error.isEmpty() || m_error == QLatin1String("Unknown error")) {
        m_error = QStringLiteral("not all of the lines were taken");
    }
    // Whatever part of the lines reached the disk goes again, and the file ends whole.
    if (m_file.isSequential()) return false;
    m_file.resize(m_whole);
    return false;
}

CsvStream::CsvStream(CsvSink& sink, const RegisterList& registers, std::uint64_t nowMs)
    : m_sink(sink), m_pending(CsvHeader(registers)), m_lastFlushMs(nowMs), m_lastAddMs(nowMs) {}

bool CsvStream::add(const Sample& sample, std::uint64_t nowMs) {
    if (m_failed) return false;
    m_pending += CsvLine(sample);
    m_pendingUpToS = sample.timeS;
    ++m_pendingSamples;
    const std::uint64_t gap = nowMs - m_lastAddMs;
    m_lastAddMs = nowMs;
    // Flushed now when waiting for the next sample would hold these lines past the second.
    if (nowMs - m_lastFlushMs + gap >= kFlushMs) {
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
    if (m_pending.isEmpty()) return true;
    ++m_flushes;
    if (!m_sink.write(m_pending)) {
        m_failed = true;
        return false;
    }
    m_pending.clear();
    m_writtenUpToS = m_pendingUpToS;
    m_samplesWritten += m_pendingSamples;
    m_pendingSamples = 0;
    return true;
}

}  // namespace veltrane::recorder
