#pragma once

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "sim/pty_server.h"

namespace veltrane::sim {

// Several simulated drives at once, as on a production line: drive k (1..count) is its own
// process with its own pseudo-terminal, linked as DIR/qz318-k. A drive whose line vanishes
// ends alone; the others keep answering.
struct PtyFleetOptions {
    std::string linkDir;
    int count = 0;
    PtyOptions drive;  // every drive's options; its fault is ignored (see faulty)
    // Drive k plays this fault (with drive.fault's other settings); the rest play none.
    std::vector<std::pair<int, FaultConfig>> faulty;
};

// The link of drive k in dir.
std::string fleetLinkPath(const std::string& dir, int k);

// Starts the drives, prints each one's device path on its own line in the order 1..count
// (flushed once all are open), and waits until stop becomes non-zero or every drive has
// ended. SIGINT and SIGTERM must be blocked by the caller. Returns the exit status.
int runPtyFleet(const PtyFleetOptions& options, const volatile std::sig_atomic_t& stop);

}  // namespace veltrane::sim
