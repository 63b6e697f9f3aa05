/*
 * Gives each byte of a reply plan its arrival time and merges it into the caller's queue of line
 * bytes. The queue and transmitterFreeUs carry over from call to call, which keeps later replies
 * behind earlier ones. The returned record describes this reply alone.
 */
#include "sim/reply_line.h"

#include <algorithm>

#include "sim/line_timing.h"

namespace veltrane::sim {

ScheduledReply scheduleReply(const ReplyPlan& plan, std::uint64_t requestEndUs, int baud,
                             std::uint64_t& transmitterFreeUs, std::vector<LineByte>& line) {
    ScheduledReply out;
    const std::uint64_t oneByte = lineTimeUs(1, baud);
    std::uint64_t pieceStartUs = requestEndUs;
    std::uint64_t lineFreeUs = requestEndUs;
    for (const auto& piece : plan.pieces) {
        // After a piece running from 1000 to 1500, a delay of 800 starts a copy at 1800 but an
        // ordinary piece at 2300.
        const std::uint64_t from = piece.copy ? pieceStartUs : lineFreeUs;
        std::uint64_t start = std::max(from + piece.delayUs, transmitterFreeUs);
        // Each move restarts the scan, since the later slot may hit bytes already passed over.
        // start only grows, so the loop ends.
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
        // Further pieces that are not copies continue the current frame.
        if (!piece.bytes.empty() && (out.frameStarts.empty() || piece.copy)) {
            out.frameStarts.push_back(out.bytes.size());
        }
        for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
            const std::uint64_t at = start + lineTimeUs(i + 1, baud);
            line.push_back({at, piece.bytes[i]});
            out.bytes.push_back(piece.bytes[i]);
            out.byteTimesUs.push_back(at);
        }
        pieceStartUs = start;
        lineFreeUs = start + lineTimeUs(piece.bytes.size(), baud);
        // An empty piece still passes its delay on through lineFreeUs, but does not occupy the
        // transmitter.
        if (!piece.bytes.empty()) transmitterFreeUs = lineFreeUs;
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
