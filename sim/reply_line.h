#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/bytes.h"
#include "sim/drive_model.h"

namespace veltrane::sim {

// A byte on the drive's transmit line and the moment it has fully arrived at the tool.
struct LineByte {
    std::uint64_t atUs;
    std::uint8_t byte;
};

struct ScheduledReply {
    link::Bytes bytes;
    std::vector<std::uint64_t> byteTimesUs;  // arrival of each byte
    // Where each frame begins in bytes: the reply at 0, then each copy of it (Fault::Duplicate).
    std::vector<std::size_t> frameStarts;
    std::optional<std::uint64_t> vanishAtUs;  // the line goes then (Fault::Vanish)
};

// Puts a reply plan on the drive's line: each piece starts its delay after the previous one
// has gone out (the first after the request's last byte; a copy after the previous piece
// started), and byte n of a piece arrives lineTimeUs(n) after the piece starts.
//
// The drive has one transmitter and one firmware loop, so it answers in the order it was
// asked: no piece starts before transmitterFreeUs, the end of every reply scheduled before
// it, and a late reply holds up the answers to the requests after it. transmitterFreeUs moves
// to the end of this reply's last byte. A piece that would overlap other bytes on the line
// (an echo of the tool's own request) waits until they are through. `line` stays sorted by
// arrival time.
ScheduledReply scheduleReply(const ReplyPlan& plan, std::uint64_t requestEndUs, int baud,
                             std::uint64_t& transmitterFreeUs, std::vector<LineByte>& line);

}  // namespace veltrane::sim
