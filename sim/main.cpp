// veltrane-sim: the simulated QZ318-RL drive on a pseudo-terminal.
//
// The first line of standard output is the device to open (flushed at once, so a script or
// test can read it). Faults are chosen by options; see --help.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/fault_names.h"
#include "sim/pty_fleet.h"
#include "sim/pty_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onSignal(int) {
    g_stop = 1;
}

void printUsage(std::FILE* to) {
    std::fprintf(
        to,
        "Usage: veltrane-sim [options]\n"
        "The QZ318-RL drive, simulated on a pseudo-terminal at device address 1,\n"
        "38400 baud 8N2. Prints the device path as its first line of output.\n"
        "\n"
        "  --link PATH           make PATH a symbolic link to the device (removed on exit)\n"
        "  --links DIR --count N N drives, each on its own pseudo-terminal, linked as\n"
        "                        DIR/qz318-1 .. DIR/qz318-N; prints their devices, one a line\n"
        "  --faulty K:NAME       with --count: drive K plays fault NAME (and the options\n"
        "                        below), the others none; may be given for several drives\n"
        "  --state FILE          keep the drive's EEPROM in FILE across runs\n"
        "  --fault NAME          none, silent, silent-from-register, wrong-address,\n"
        "                        corrupt-crc, standard-read-reply, late-reply, dribble,\n"
        "                        surplus-byte, noise, vanish, single-reads, flood,\n"
        "                        duplicate\n"
        "  --from-register N     silent-from-register: silent for registers >= N\n"
        "  --delay-ms N          late-reply: delay (default %u); dribble: pause between\n"
        "                        the halves of a reply (default %u); duplicate: from the\n"
        "                        start of one copy to the start of the next (default %u)\n"
        "  --copies N            duplicate: each reply goes out N times in all (default 2)\n"
        "  --flood-bytes N       flood: noise bytes sent instead of each reply, as fast as\n"
        "                        the line takes them (default %llu)\n"
        "  --times N             spoil only the first N replies (default, or -1: all)\n"
        "  --after-requests N    vanish, silent: answer N requests before the line goes or\n"
        "                        the drive falls silent (with --times K, silent for K\n"
        "                        requests, then answering again)\n"
        "  --winding W           the motor: standard (1 ohm, 2 mH, the default), small\n"
        "                        (1 ohm, 0.5 mH) or OHMS,MILLIHENRY (for example 0.8,3.5)\n"
        "  --steady              the drive logs no faults of its own (it trips now and then\n"
        "                        otherwise)\n"
        "  --echo                the line hands every request back ahead of the reply, as\n"
        "                        a two-wire RS-485 adapter that hears itself does\n"
        "  --echo-flip N         --echo, with bit 0 of the fourth byte flipped in the echo\n"
        "                        of request N (1 for the first)\n"
        "  --error-record K=V    record K (0..9) of the error log holds V at start, decimal\n"
        "                        or 0x hex (for example 0=0x0009: over current and phase\n"
        "                        error); may be given for several records\n"
        "  --latency-ms N        the reply bytes are held as a USB adapter with an N ms\n"
        "                        latency timer holds them (FTDI's default is 16)\n"
        "  --analog SHAPE        register 34 as sine, square or ramp (with the three below)\n"
        "  --analog-period S     its period in seconds (default 20)\n"
        "  --analog-noise N      up to N counts of noise either way on it\n"
        "  --pots-step S         the potentiometers (35..38) step a notch every S seconds\n"
        "  --trip-at S           the drive logs an over voltage S seconds after it starts\n"
        "  --log                 every frame in hex with its time on standard error\n"
        "  --help                this text\n",
        veltrane::sim::kDefaultLateMs, veltrane::sim::kDefaultDribbleGapMs,
        veltrane::sim::kDefaultCopyGapMs,
        static_cast<unsigned long long>(veltrane::sim::kDefaultFloodBytes));
}

bool parseNumber(std::string_view text, long low, long high, long& out) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || errno != 0 || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using veltrane::sim::PtyOptions;
    PtyOptions options;
    veltrane::sim::PtyFleetOptions fleet;
    std::vector<std::pair<long, veltrane::sim::Fault>> faulty;
    // The readings' script, made by the first of its options.
    const auto script = [&options]() -> veltrane::sim::ReadingsScript& {
        if (!options.readings) options.readings.emplace();
        return *options.readings;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view text;
        long number = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--link") {
            ok = value(text);
            options.linkPath = text;
        } else if (arg == "--links") {
            ok = value(text) && !text.empty();
            fleet.linkDir = text;
        } else if (arg == "--count") {
            ok = value(text) && parseNumber(text, 1, 64, number);
            fleet.count = static_cast<int>(number);
        } else if (arg == "--faulty") {
            ok = value(text);
            const std::size_t colon = ok ? text.find(':') : std::string_view::npos;
            long k = 0;
            ok = colon != std::string_view::npos && parseNumber(text.substr(0, colon), 1, 64, k);
            const auto fault =
                ok ? veltrane::sim::faultFromName(text.substr(colon + 1)) : std::nullopt;
            ok = ok && fault.has_value();
            if (ok) faulty.emplace_back(k, *fault);
        } else if (arg == "--state") {
            ok = value(text);
            options.stateFile = text;
        } else if (arg == "--fault") {
            ok = value(text);
            const auto fault = veltrane::sim::faultFromName(text);
            ok = ok && fault.has_value();
            if (fault) options.fault.fault = *fault;
        } else if (arg == "--from-register") {
            ok = value(text) && parseNumber(text, 0, 65535, number);
            options.fault.fromRegister = static_cast<std::uint16_t>(number);
        } else if (arg == "--delay-ms") {
            ok = value(text) && parseNumber(text, 0, 3'600'000, number);
            options.fault.delayMs = static_cast<std::uint32_t>(number);
        } else if (arg == "--copies") {
            ok = value(text) && parseNumber(text, 2, 100, number);
            options.fault.copies = static_cast<int>(number);
        } else if (arg == "--flood-bytes") {
            ok = value(text) && parseNumber(text, 1, 1L << 40, number);
            options.fault.floodBytes = static_cast<std::uint64_t>(number);
        } else if (arg == "--times") {
            ok = value(text) && parseNumber(text, -1, 1'000'000, number);
            options.fault.times = static_cast<int>(number);
        } else if (arg == "--after-requests") {
            ok = value(text) && parseNumber(text, 0, 1'000'000, number);
            options.fault.afterRequests = static_cast<int>(number);
        } else if (arg == "--latency-ms") {
            ok = value(text) && parseNumber(text, 0, 255, number);
            options.latencyMs = static_cast<std::uint32_t>(number);
        } else if (arg == "--steady") {
            options.trips = false;
        } else if (arg == "--echo") {
            options.echo.on = true;
        } else if (arg == "--echo-flip") {
            ok = value(text) && parseNumber(text, 1, 1'000'000, number);
            options.echo.on = true;
            options.echo.flipRequest = static_cast<std::uint64_t>(number);
        } else if (arg == "--error-record") {
            ok = value(text);
            const std::size_t equals = ok ? text.find('=') : std::string_view::npos;
            long record = 0;
            ok = equals != std::string_view::npos &&
                 parseNumber(text.substr(0, equals), 0, 9, record);
            const std::string word(ok ? text.substr(equals + 1) : std::string_view());
            char* end = nullptr;
            errno = 0;
            const long value16 = ok ? std::strtol(word.c_str(), &end, 0) : -1;
            ok = ok && !word.empty() && *end == '\0' && errno == 0 && value16 >= 0 &&
                 value16 <= 0xFFFF;
            if (ok) {
                options.errorRecords.emplace_back(static_cast<std::size_t>(record),
                                                  static_cast<std::uint16_t>(value16));
            }
        } else if (arg == "--analog") {
            const auto shape = value(text) ? veltrane::sim::analogShapeFromText(text) : std::nullopt;
            ok = shape.has_value();
            if (ok) script().shape = *shape;
        } else if (arg == "--analog-period") {
            ok = value(text) && parseNumber(text, 1, 3600, number);
            script().periodS = static_cast<double>(number);
        } else if (arg == "--analog-noise") {
            ok = value(text) && parseNumber(text, 0, 2000, number);
            script().noiseCounts = static_cast<int>(number);
        } else if (arg == "--pots-step") {
            ok = value(text) && parseNumber(text, 1, 3600, number);
            script().potStepS = static_cast<double>(number);
        } else if (arg == "--trip-at") {
            ok = value(text) && parseNumber(text, 0, 86400, number);
            script().tripAtS = static_cast<double>(number);
        } else if (arg == "--winding") {
            ok = value(text);
            const auto winding = veltrane::sim::windingFromText(text);
            ok = ok && winding.has_value();
            if (winding) options.winding = *winding;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "veltrane-sim: bad option or value: %s\n\n", argv[i]);
            printUsage(stderr);
            return 2;
        }
    }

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
