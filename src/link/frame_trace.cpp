/*
 * Turns what happens on the serial line into text lines and hands each one to a sink. The public
 * event methods differ only in the tag and text they pass to write(), which adds a time relative
 * to the first event and calls the sink. openFile() builds a sink that owns its output file, while
 * checkFailureReason() separately words a failed check from the link state.
 */
#include "link/frame_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include <QDateTime>
#include <QFile>

#include "link/crc.h"

namespace veltrane::link {

namespace {

// Closes the file with the last trace that uses it.
struct FileCloser {
    void operator()(std::FILE* file) const {
        // stderr belongs to the whole process and must stay open after a trace to "-" ends.
        if (file != nullptr && file != stderr) std::fclose(file);
    }
};

}  // namespace

FrameTrace::FrameTrace(Sink sink) : m_sink(std::move(sink)) {}

std::unique_ptr<FrameTrace> FrameTrace::openFile(const QString& path, QString& error) {
    std::shared_ptr<std::FILE> file;
    if (path == QLatin1String("-")) {
        file.reset(stderr, FileCloser{});
    } else {
        std::FILE* opened = std::fopen(QFile::encodeName(path).constData(), "w");
        if (opened == nullptr) {
            error = QStringLiteral("Cannot write the trace file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        file.reset(opened, FileCloser{});
    }
    // Each line is flushed: the trace of a session that ends badly is the one most wanted.
    auto writeLine = [file](const std::string& line) {
        std::fputs(line.c_str(), file.get());
        std::fputc('\n', file.get());
        std::fflush(file.get());
    };
    // Goes straight to the file and not through write(), so the header does not set the time
    // origin.
    writeLine("# Veltrane frame trace, started " +
              QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() +
              "; ms from the first frame, TX request, RX reply, EC our request repeated by "
              "the line, ! a failed reply");
    // The sink's copy of file keeps it open after this returns; std::function needs a copyable
    // target, hence the shared pointer.
    return std::make_unique<FrameTrace>(writeLine);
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

void FrameTrace::write(std::uint64_t timeUs, const char* direction, const std::string& rest) {
    // The first event of any kind sets the origin, a note included.
    if (!m_originUs) m_originUs = timeUs;
    // A time before the origin shows as 0; the unsigned subtraction would wrap to a huge value.
    const std::uint64_t sinceUs = timeUs >= *m_originUs ? timeUs - *m_originUs : 0;
    char stamp[32];
    // 1214020 us gives 1214 and 20, printed as "  1214.020"; without the zero padding it would
    // read 1214.20.
    std::snprintf(stamp, sizeof stamp, "%6llu.%03llu",
                  static_cast<unsigned long long>(sinceUs / 1000),
                  static_cast<unsigned long long>(sinceUs % 1000));
    m_sink(std::string(stamp) + ' ' + direction + ' ' + rest);
}

std::string checkFailureReason(CheckResult result, const LinkState& state) {
    // Clamped before use, since a negative length would become a huge size_t.
    const auto length = static_cast<std::size_t>(std::max<int>(state.ExpectedReplyLength, 0));
    const Bytes& reply = state.ReplyBuffer;
    switch (result) {
        case CheckResult::Accepted:
            return {};
        case CheckResult::WrongDeviceOrFunction:
            return "wrong device or function";
        case CheckResult::CrcFailed: {
            // Keeps length - 2 from wrapping and the span from running past the reply.
            if (length < 2 || reply.size() < length) return "CRC failed";
            // The last two bytes are the received CRC, so an 8-byte reply is summed over its first
            // 6.
            const auto crc = ComputeCrc16(std::span(reply.data(), length - 2));
            return "CRC failed, expected " + toHex(Bytes{crc[0], crc[1]});
        }
        case CheckResult::ByteCountMismatch:
            return "byte count mismatch";
        case CheckResult::EchoMismatch:
            return "echo mismatch";
    }
    return {};
}

}  // namespace veltrane::link
