#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/drive_model.h"
#include "sim/readings_script.h"
#include "sim/line_echo.h"
#include "sim/reply_line.h"
#include "sim/request_framer.h"

namespace veltrane::sim {

struct PtyOptions {
    std::string linkPath;   // make this a symbolic link to the device; empty: none
    std::string stateFile;  // keep the EEPROM here across runs; empty: factory at every start
    FaultConfig fault;
    EchoConfig echo;  // the line hands every request back (a two-wire RS-485 adapter)
    Winding winding = kStandardWinding;  // the motor the step test drives
    bool log = false;                    // every frame in hex with its time on stderr
    bool trips = true;                   // now and then the drive logs a fault of its own
    // A USB adapter's latency timer between the drive and the tool: the bytes that arrive are
    // handed on only when the timer, running every latencyMs, comes round. 0: none.
    std::uint32_t latencyMs = 0;
    std::optional<ReadingsScript> readings;  // the readings as a script moves them
    // Error records set at start, (record 0..9, value), over the fresh drive's own.
    std::vector<std::pair<std::size_t, std::uint16_t>> errorRecords;
};

// The simulated drive on a pseudo-terminal, answering in real time.
//
// A pseudo-terminal moves bytes as fast as they are written, so the server paces each reply
// byte itself: byte n of a reply is written when it would have fully arrived on a 38400-baud
// 8N2 line, at an absolute deadline. The server keeps the device side open too, so the line
// does not hang up between clients. With Fault::Vanish the line goes as a pulled adapter
// goes: both sides are closed in the middle of a reply and run() returns.
class PtyServer {
public:
    explicit PtyServer(PtyOptions options);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Creates the pseudo-terminal (and the link); false with a reason on failure.
    bool open(std::string& error);
    // The device a serial client opens, such as /dev/pts/3.
    const std::string& devicePath() const { return m_devicePath; }

    // Serves requests until stop becomes non-zero (set by a signal handler; the signals
    // SIGINT and SIGTERM must be blocked by the caller, they are let through only while the
    // server sleeps) or the line vanishes. Returns the exit status.
    int run(const volatile std::sig_atomic_t& stop);

    DriveModel& model() { return m_model; }

private:
    std::uint64_t nowUs() const;
    void receive(std::uint64_t nowUs);
    void schedule(const ReplyPlan& plan, std::uint64_t requestEndUs);
    void garbleForFarSide(std::size_t from);
    void holdForAdapterLatency(std::size_t from);
    void sendDue();
    // Writes flood bytes until the line takes no more or the flood is out.
    void sendFlood();
    void vanish();
    void closeLine();
    void logFrame(const char* direction, const link::Bytes& bytes, std::uint64_t atUs) const;
    void loadState();
    void saveState() const;

    PtyOptions m_options;
    DriveModel m_model;
    RequestFramer m_framer;
    int m_master = -1;
    int m_slave = -1;
    std::string m_devicePath;
    bool m_linked = false;
    std::uint64_t m_startNs = 0;
    std::vector<LineByte> m_pending;  // reply bytes and their deadlines
    std::uint64_t m_transmitterFreeUs = 0;  // the drive's last reply is out by then
    std::uint64_t m_floodAtUs = 0;    // Fault::Flood: when the noise begins
    std::uint64_t m_floodLeft = 0;    // noise bytes still to write
    std::uint64_t m_floodSent = 0;
    std::uint64_t m_vanishAtUs = 0;
    bool m_vanishing = false;
    int m_savedCommits = 0;
    std::uint64_t m_echoedBytes = 0;
    std::string m_farSideSeen = "38400 8N2";  // the far side's settings, as last logged
};

}  // namespace veltrane::sim
