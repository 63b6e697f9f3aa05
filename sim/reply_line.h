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
    std::vector<std::uint64_t> byteTimesUs;   // arrival of each byte
    std::optional<std::uint64_t> vanishAtUs;  // the line goes then (Fault::Vanish)
};

// Puts a reply plan on the drive's line: each piece starts its delay after the previous one
// (the first after the request's last byte), and byte n of a piece arrives lineTimeUs(n)
// after the piece starts. The drive has one transmitter, so a piece that would overlap bytes
// already on the line (a late reply still going out) waits until they are through. `line`
// stays sorted by arrival time.
ScheduledReply scheduleReply(const ReplyPlan& plan, std::uint64_t requestEndUs, int baud,
                             std::vector<LineByte>& line);

}  // namespace veltrane::sim
