#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QString>

#include "link/bytes.h"
#include "link/codec.h"
#include "link/link_stats.h"

namespace veltrane::link {

// A record of every frame on the line, one line each, for support requests:
//
//       0.000 TX 01 03 00 00 00 01 84 0A
//       8.593 RX 01 03 00 02 03 E8 E4 B4
//     612.208 RX 01 03 00 02 03 E8 E4 B5  ! CRC failed, expected E4 B4
//    1214.020 RX  ! time-out, 3 of 8 bytes arrived
//    1820.100 -- the line repeats our requests: a two-wire RS-485 adapter; its echo is ...
//    1830.412 EC 01 03 00 00 00 01 84 0A
//    1902.877 -- link: requests 4, replies 3, retries 1, time-outs 1, late 0, ...
//
// The time is in milliseconds from the first frame; TX is a request from the tool, RX the
// drive's reply or what became of it, EC our own request as the line handed it back ahead of
// the reply, "--" a note on the line. A reply that fails its check carries the reason after
// "!". The link writes the trace as it goes; attaching one changes nothing on the wire.
class FrameTrace {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Lines go to sink, without their line end.
    explicit FrameTrace(Sink sink);

    // Opens path for writing (truncating it) with a header line naming the start time;
    // "-" writes to standard error. Empty, with the reason in error, when it cannot be opened.
    static std::unique_ptr<FrameTrace> openFile(const QString& path, QString& error);

    // For a trace opened with openFile: empty when every line so far reached the file (a
    // regular file is synced to the disk first); otherwise why not, with the number of the
    // first line that was lost: "No space left on device (from line 12 on)". The trace goes
    // on trying, but a line that failed is not written again.
    QString finishFile();

    // A request as it goes out, at timeUs on the link's clock.
    void request(std::uint64_t timeUs, const Bytes& frame);
    // A reply as it was taken from the line; reason empty when the check accepted it.
    void reply(std::uint64_t timeUs, const Bytes& bytes, const std::string& reason = {});
    // A reply that was never taken: a time-out, a surplus, a closed port.
    void noReply(std::uint64_t timeUs, const std::string& reason);
    // Our request as the line repeated it, taken off the input; changed: it differs from
    // what was sent.
    void echo(std::uint64_t timeUs, const Bytes& bytes, bool changed);
    // Something learnt about the line.
    void note(std::uint64_t timeUs, const std::string& text);
    // What the link saw on the connection, as a note: the trace's last line, so that the
    // figures travel with the frames they count.
    void figures(std::uint64_t timeUs, const LinkStats& stats);

private:
    void write(std::uint64_t timeUs, const char* direction, const std::string& rest);

    struct File;

    Sink m_sink;
    std::optional<std::uint64_t> m_originUs;
    std::shared_ptr<File> m_file;  // only a trace opened with openFile
};

// Why a reply failed its check, for the trace: "CRC failed, expected E4 B4". Looks at the
// reply as CheckReply did (its first expectedLength bytes).
std::string checkFailureReason(FailureReason reason, std::span<const std::uint8_t> reply,
                               int expectedLength);

}  // namespace veltrane::link
