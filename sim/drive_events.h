#pragma once

#include <cstdint>

namespace veltrane::sim {

// What the simulated drive does by itself as time passes, for trying the diagnostics windows:
// a fault now and then (each one logged as a new error record and putting the drive into
// protection) and the debug flag that comes and goes.

// A fault every 45 s of the drive's time.
inline constexpr std::uint64_t kFaultPeriodUs = 45'000'000;

// How many faults the drive has raised by nowUs.
std::uint64_t FaultsRaisedBy(std::uint64_t nowUs);
// The record of the n-th fault (0 the first): over voltage, over current, low voltage,
// phase error, then over current with phase error, in turn.
std::uint16_t FaultRecord(std::uint64_t n);
// Register 41: 1 for the last 8 s of every 30 s, 0 otherwise.
std::uint16_t DebugStateAt(std::uint64_t nowUs);

}  // namespace veltrane::sim
