/*
 * Collects round-trip times and prints them with the link's counters. RoundTrips::add() updates
 * the extremes over all answers and writes the time into a ring that overwrites its oldest entry
 * once full. The median reads the whole ring, while the recent high and spread walk back from its
 * write position, so the ring's order must stay intact.
 */
#include "link/link_stats.h"

#include "link/translation.h"

#include <algorithm>

namespace veltrane::link {

void RoundTrips::add(std::uint64_t us) {
    // The first answer sets both extremes whatever its value; compared with the initial 0, the
    // minimum would stay 0.
    if (m_count == 0 || us < m_min) m_min = us;
    if (m_count == 0 || us > m_max) m_max = us;
    ++m_count;
    if (m_kept.size() < kKept) {
        m_kept.push_back(us);
    } else {
        m_kept[m_next] = us;
    }
    // While the ring fills, this is the next free slot; after the 1024th time it wraps to 0, the
    // oldest entry.
    m_next = (m_next + 1) % kKept;
}

std::optional<std::uint64_t> RoundTrips::minUs() const {
    if (m_count == 0) return std::nullopt;
    return m_min;
}

std::optional<std::uint64_t> RoundTrips::maxUs() const {
    if (m_count == 0) return std::nullopt;
    return m_max;
}

std::optional<std::uint64_t> RoundTrips::medianUs() const {
    if (m_kept.empty()) return std::nullopt;
    // Works on a copy because nth_element reorders what it is given. With an even count the upper
    // middle is taken: 1, 2, 3, 4 gives 3.
    std::vector<std::uint64_t> sorted = m_kept;
    const auto middle = sorted.begin() + static_cast<long>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

namespace {

// The last n of a ring whose next slot is next.
template <typename Visit>
void lastOf(const std::vector<std::uint64_t>& ring, std::size_t next, std::size_t n,
            Visit visit) {
    const std::size_t size = ring.size();
    for (std::size_t i = 0; i < std::min(n, size); ++i) {
        // i = 0 is the newest entry. Adding size first keeps the unsigned index from wrapping:
        // with next 0 and size 1024 it gives 1023.
        visit(ring[(next + size - 1 - i) % size]);
    }
}

}  // namespace

std::optional<std::uint64_t> RoundTrips::recentHighUs() const {
    if (m_kept.empty()) return std::nullopt;
    std::uint64_t high = 0;
    lastOf(m_kept, m_next, kRecent, [&high](std::uint64_t us) { high = std::max(high, us); });
    return high;
}

std::uint64_t RoundTrips::recentSpreadUs() const {
    if (m_kept.empty()) return 0;
    std::uint64_t high = 0;
    std::uint64_t low = UINT64_MAX;
    lastOf(m_kept, m_next, kRecent, [&](std::uint64_t us) {
        high = std::max(high, us);
        low = std::min(low, us);
    });
    // Times of 5100, 6000 and 5300 us give 900; a single answer gives 0.
    return high - low;
}

namespace {

QString ms(std::optional<std::uint64_t> us) {
    // A dash shows that no answer has been timed yet, which 0.0 would hide.
    if (!us) return QStringLiteral("-");
    return QString::number(static_cast<double>(*us) / 1000.0, 'f', 1);
}

}  // namespace

QString describeStats(const LinkStats& s) {
    QString text =
        translated("link",
                   "requests %1, replies %2, retries %3, time-outs %4, late %5, doubled %6, "
                   "unplaced %7, fences %8, CRC %9, length %10, echo %11, other %12")
            .arg(s.requests)
            .arg(s.repliesTaken)
            .arg(s.retries)
            .arg(s.timeOuts)
            .arg(s.lateSetAside)
            .arg(s.doubledSetAside)
            .arg(s.unplacedSetAside)
            .arg(s.fences)
            .arg(s.crcFailures)
            .arg(s.lengthFailures)
            .arg(s.echoFailures)
            .arg(s.otherFailures);
    text +=
        translated("link", "; round trip %1 / %2 / %3 ms (min / median / max)")
            .arg(ms(s.roundTrips.minUs()), ms(s.roundTrips.medianUs()), ms(s.roundTrips.maxUs()));
    return text;
}

}  // namespace veltrane::link
