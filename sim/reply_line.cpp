/*
 * Turns a reply plan into arrival times on a line that may still carry earlier bytes. Each piece
 * is pushed back until its whole span is free, its bytes then join the shared line and the result,
 * and its end becomes the base for the next piece's delay.
 */
#include "sim/reply_line.h"

#include <algorithm>

#include "sim/line_timing.h"

namespace veltrane::sim {

ScheduledReply scheduleReply(const ReplyPlan& plan, std::uint64_t requestEndUs, int baud,
                             std::vector<LineByte>& line) {
    ScheduledReply out;
    const std::uint64_t oneByte = lineTimeUs(1, baud);
    std::uint64_t lineFreeUs = requestEndUs;
    for (const auto& piece : plan.pieces) {
        std::uint64_t start = lineFreeUs + piece.delayUs;
        // A move can bring the piece onto bytes this pass already went by, and `end` is only right
        // for the start it was computed from, so passes repeat until nothing moves.
        for (bool moved = !piece.bytes.empty(); moved;) {
            moved = false;
            const std::uint64_t end = start + lineTimeUs(piece.bytes.size(), baud);
            for (const LineByte& other : line) {
                if (other.atUs > start && other.atUs - oneByte < end) {
                    start = other.atUs;
                    moved = true;
                }
            }
        }
        for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
            const std::uint64_t at = start + lineTimeUs(i + 1, baud);
            line.push_back({at, piece.bytes[i]});
            out.bytes.push_back(piece.bytes[i]);
            out.byteTimesUs.push_back(at);
        }
        lineFreeUs = start + lineTimeUs(piece.bytes.size(), baud);
    }
    std::stable_sort(line.begin(), line.end(),
                     [](const LineByte& a, const LineByte& b) { return a.atUs < b.atUs; });
    if (plan.vanish) {
        // The line goes when the next byte would have come.
        out.vanishAtUs = lineFreeUs + (out.bytes.empty() ? 0 : oneByte);
    }
    return out;
}

}  // namespace veltrane::sim
