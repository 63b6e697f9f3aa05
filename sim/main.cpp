// veltrane-sim: the simulated QZ318-RL drive on a pseudo-terminal.
//
// The first line of standard output is the device to open (flushed at once, so a script or
// test can read it). Faults are chosen by options; see --help.

#include <csignal>
#include <cstdio>
#include <string>

#include "sim/fault_names.h"
#include "sim/program_options.h"
#include "sim/pty_fleet.h"
#include "sim/pty_server.h"

namespace {

// Set by the handler and read by the serve loops through a reference. The volatile makes each loop
// test read memory afresh, and the type makes the store indivisible. After a fork, each drive has
// its own copy, so setting it in the parent stops no drive by itself.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void onSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    veltrane::sim::ReadArguments read = veltrane::sim::readArguments(argc, argv);
    if (read.outcome == veltrane::sim::ReadArguments::Outcome::Help) {
        std::fputs(veltrane::sim::programUsage().c_str(), stdout);
        return 0;
    }
    if (read.outcome == veltrane::sim::ReadArguments::Outcome::Bad) {
        std::fprintf(stderr, "veltrane-sim: bad option or value: %s\n\n%s", read.bad.c_str(),
                     veltrane::sim::programUsage().c_str());
        return 2;
    }
    veltrane::sim::PtyOptions& options = read.settings.drive;
    veltrane::sim::PtyFleetOptions& fleet = read.settings.fleet;
    const auto& faulty = read.settings.faulty;

    // The signals are let through only while the server sleeps in ppoll, so a stop request
    // never cuts a reply or a state save in half.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (!fleet.linkDir.empty() || fleet.count > 0 || !faulty.empty()) {
        if (fleet.linkDir.empty() || fleet.count == 0 || !options.linkPath.empty()) {
            std::fprintf(stderr,
                         "veltrane-sim: --links DIR and --count N go together, without --link\n");
            return 2;
        }
        for (const auto& [k, fault] : faulty) {
            if (k > fleet.count) {
                std::fprintf(stderr, "veltrane-sim: --faulty %ld: there are %d drives\n", k,
                             fleet.count);
                return 2;
            }
            veltrane::sim::FaultConfig config = options.fault;
            config.fault = fault;
            fleet.faulty.emplace_back(static_cast<int>(k), config);
        }
        fleet.drive = options;
        return veltrane::sim::runPtyFleet(fleet, g_stop);
    }

    const auto faultName = veltrane::sim::faultName(options.fault.fault);
    veltrane::sim::PtyServer server(options);
    std::string error;
    if (!server.open(error)) {
        std::fprintf(stderr, "veltrane-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.devicePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "veltrane-sim: QZ318-RL at address 1 on %s%s%s, 38400 8N2, fault %.*s\n",
                 server.devicePath().c_str(), options.linkPath.empty() ? "" : " linked as ",
                 options.linkPath.c_str(), static_cast<int>(faultName.size()), faultName.data());
    return server.run(g_stop);
}
