#include "link/frame_trace.h"

#include "link/translation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include <QDateTime>
#include <QFile>

#include "link/crc.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veltrane::link {

// The file a trace writes into, and what became of its lines.
struct FrameTrace::File {
    std::FILE* stream = nullptr;
    bool regular = false;  // a regular file, synced at the end (not a device or a pipe)
    int linesWritten = 0;
    int firstLost = 0;  // the first line that did not reach the file, from 1; 0 when none
    int error = 0;      // errno of that failure
    bool synced = false;
    int syncError = 0;

    ~File() {
        if (stream != nullptr && stream != stderr) std::fclose(stream);
    }

    void writeLine(const std::string& line) {
        errno = 0;
        const bool written = std::fputs(line.c_str(), stream) >= 0 &&
                             std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
        ++linesWritten;
        if (written || firstLost != 0) return;
        firstLost = linesWritten;
        error = errno != 0 ? errno : EIO;
        // What did not go out is dropped, so that a later line is not written behind the
        // half of this one.
        std::clearerr(stream);
    }
};

FrameTrace::FrameTrace(Sink sink) : m_sink(std::move(sink)) {}

std::unique_ptr<FrameTrace> FrameTrace::openFile(const QString& path, QString& error) {
    auto file = std::make_shared<File>();
    if (path == QLatin1String("-")) {
        file->stream = stderr;
    } else {
        // A device or a pipe (/dev/stderr, a FIFO) is written as it is; a regular file is
        // started afresh.
        file->stream = std::fopen(QFile::encodeName(path).constData(), "w");
        if (file->stream == nullptr) {
            error = translated("link", "Cannot write the trace file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
#ifndef Q_OS_WIN
        struct stat status {};
        file->regular = ::fstat(::fileno(file->stream), &status) == 0 && S_ISREG(status.st_mode);
#else
        file->regular = true;
#endif
    }
    // Each line is flushed: the trace of a session that ends badly is the one most wanted.
    auto trace = std::make_unique<FrameTrace>(
        [file](const std::string& line) { file->writeLine(line); });
    trace->m_file = file;
    file->writeLine("# Veltrane frame trace, started " +
                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() +
                    "; ms from the first frame, TX request, RX reply, EC our request repeated "
                    "by the line, ! a failed reply");
    return trace;
}

QString FrameTrace::finishFile() {
    if (!m_file) return {};
    File& file = *m_file;
    if (file.firstLost != 0) {
        return translated("link", "%1 (from line %2 on)")
            .arg(QString::fromLocal8Bit(std::strerror(file.error)))
            .arg(file.firstLost);
    }
    if (file.regular && !file.synced) {
        file.synced = true;
        // A disk that fills up or fails only when the bytes go out (a network share) says
        // so here.
#ifdef Q_OS_WIN
        const int failed = ::_commit(::_fileno(file.stream));
#else
        const int failed = ::fsync(::fileno(file.stream));
#endif
        if (failed != 0 && errno != EINVAL) file.syncError = errno;
    }
    if (file.syncError == 0) return {};
    return translated("link", "%1 (when it was synced to the disk)")
        .arg(QString::fromLocal8Bit(std::strerror(file.syncError)));
}

void FrameTrace::request(std::uint64_t timeUs, const Bytes& frame) {
    write(timeUs, "TX", toHex(frame));
}

void FrameTrace::reply(std::uint64_t timeUs, const Bytes& bytes, const std::string& reason) {
    write(timeUs, "RX", reason.empty() ? toHex(bytes) : toHex(bytes) + "  ! " + reason);
}

void FrameTrace::noReply(std::uint64_t timeUs, const std::string& reason) {
    // With the space write() adds, the "!" stands two spaces after the tag, as it does after a
    // reply's bytes.
    write(timeUs, "RX", " ! " + reason);
}

void FrameTrace::echo(std::uint64_t timeUs, const Bytes& bytes, bool changed) {
    write(timeUs, "EC", changed ? toHex(bytes) + "  ! changed from our request" : toHex(bytes));
}

void FrameTrace::note(std::uint64_t timeUs, const std::string& text) {
    write(timeUs, "--", text);
}

void FrameTrace::figures(std::uint64_t timeUs, const LinkStats& stats) {
    // The figures' words are those of the English trace.
    const SourceTexts english;
    note(timeUs, "link: " + describeStats(stats).toStdString());
}

void FrameTrace::write(std::uint64_t timeUs, const char* direction, const std::string& rest) {
    // What scripts and other programs read stays English in every language.
    const SourceTexts english;
    if (!m_originUs) m_originUs = timeUs;
    const std::uint64_t sinceUs = timeUs >= *m_originUs ? timeUs - *m_originUs : 0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%6llu.%03llu",
                  static_cast<unsigned long long>(sinceUs / 1000),
                  static_cast<unsigned long long>(sinceUs % 1000));
    m_sink(std::string(stamp) + ' ' + direction + ' ' + rest);
}

std::string checkFailureReason(FailureReason reason, std::span<const std::uint8_t> reply,
                               int expectedLength) {
    const char* verdict = failureRow(reason).checkVerdict;
    std::string text = verdict ? verdict : "";
    const auto length = static_cast<std::size_t>(std::max(expectedLength, 0));
    if (reason == FailureReason::CrcFailed && length >= 2 && reply.size() >= length) {
        const auto crc = ComputeCrc16(reply.first(length - 2));
        text += ", expected " + toHex(Bytes{crc[0], crc[1]});
    }
    return text;
}

}  // namespace veltrane::link
