#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace veltrane::link {

// The round trips of one connection: from a request's last byte to its answer's, as the link
// saw them. Min and max over every answer; the median over the most recent ones.
class RoundTrips {
public:
    void add(std::uint64_t us);
    std::size_t count() const { return m_count; }
    std::optional<std::uint64_t> minUs() const;
    std::optional<std::uint64_t> maxUs() const;
    std::optional<std::uint64_t> medianUs() const;
    // The highest of the last few: what the next answer is waited for with.
    std::optional<std::uint64_t> recentHighUs() const;
    // How far the last few spread (highest minus lowest): the line's jitter.
    std::uint64_t recentSpreadUs() const;

private:
    static constexpr std::size_t kKept = 1024;   // for the median
    static constexpr std::size_t kRecent = 8;    // for the wait
    std::vector<std::uint64_t> m_kept;           // a ring of the last kKept
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    std::uint64_t m_min = 0;
    std::uint64_t m_max = 0;
};

// What the link saw on one connection (from the port's opening): what engineers chasing a
// noisy line ask for first.
struct LinkStats {
    std::uint64_t requests = 0;      // frames sent, fences included
    std::uint64_t repliesTaken = 0;  // accepted as the answer to their request
    std::uint64_t retries = 0;       // attempts after a transaction's first
    std::uint64_t timeOuts = 0;
    std::uint64_t fences = 0;        // reads asked to settle the line after a lost reply
    std::uint64_t lateSetAside = 0;     // answers that came after their attempt gave them up
    std::uint64_t doubledSetAside = 0;  // second copies of an answer
    std::uint64_t unplacedSetAside = 0; // replies that answer nothing owed, and noise
    std::uint64_t crcFailures = 0;
    std::uint64_t lengthFailures = 0;   // short, surplus, byte count
    std::uint64_t echoFailures = 0;     // a write's echo differed, our own request came back
    std::uint64_t otherFailures = 0;    // wrong device or function, the port went away
    RoundTrips roundTrips;
};

// The figures in one line, the same wherever they are shown (the status bar's tooltip, Drive
// Information, the command line's --stats, the trace's end, the many-drives report):
// "requests 34, replies 33, retries 1, time-outs 1, late 1, doubled 0, unplaced 0, fences 0,
// CRC 0, length 0, echo 0, other 0; round trip 5.1 / 5.3 / 6.0 ms (min / median / max)".
QString describeStats(const LinkStats& stats);

}  // namespace veltrane::link
