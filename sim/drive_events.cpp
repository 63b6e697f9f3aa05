/*
 * Computes each event from the time or count passed in and keeps no state, so the same input gives
 * the same answer however often or irregularly it is asked.
 */
#include "sim/drive_events.h"

#include <array>

namespace veltrane::sim {

namespace {
constexpr std::array<std::uint16_t, 5> kFaults{0x0002, 0x0001, 0x0004, 0x0008, 0x0009};
constexpr std::uint64_t kDebugCycleUs = 30'000'000;
constexpr std::uint64_t kDebugOnFromUs = 22'000'000;
}  // namespace

std::uint64_t FaultsRaisedBy(std::uint64_t nowUs) {
    return nowUs / kFaultPeriodUs;
}

std::uint16_t FaultRecord(std::uint64_t n) {
    return kFaults[n % kFaults.size()];
}

std::uint16_t DebugStateAt(std::uint64_t nowUs) {
    return nowUs % kDebugCycleUs >= kDebugOnFromUs ? 1 : 0;
}

}  // namespace veltrane::sim
