#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "link/bytes.h"
#include "sim/readings_script.h"
#include "sim/step_response.h"

namespace veltrane::sim {

enum class Fault {
    None,
    Silent,              // never answers
    SilentFromRegister,  // answers requests below FaultConfig::fromRegister only
    WrongAddress,        // answers as device 2
    CorruptCrc,          // CRC bytes swapped
    StandardReadReply,   // standard Modbus read reply: one-byte count
    LateReply,           // starts the reply FaultConfig::delayMs late
    Dribble,             // sends the reply in pieces, incomplete at the first poll
    SurplusByte,         // one extra byte after the reply
    Noise,               // noise bytes before the reply
    Vanish,              // the line disappears after FaultConfig::afterRequests requests
    SingleReads,         // a read of several registers gets a Modbus exception (code 2)
    Flood,               // noise instead of the reply, FaultConfig::floodBytes of it at once
    Duplicate,           // the reply goes out FaultConfig::copies times, byte for byte the same
};

struct FaultConfig {
    Fault fault = Fault::None;
    std::uint16_t fromRegister = 0;
    // LateReply: how late the reply starts (0: kDefaultLateMs). Dribble: the pause between
    // the two halves of the reply (0: kDefaultDribbleGapMs). Duplicate: from the start of one
    // copy to the start of the next (0: kDefaultCopyGapMs).
    std::uint32_t delayMs = 0;
    // Vanish, Silent: requests answered normally before the line goes or the drive falls
    // silent
    int afterRequests = 0;
    int times = -1;  // how many requests the fault spoils; -1: all of them
    // Flood: noise bytes sent for each spoiled request, as fast as the line takes them
    // (0: kDefaultFloodBytes).
    std::uint64_t floodBytes = 0;
    // Duplicate: how many times each spoiled reply goes out in all.
    int copies = 2;
};

// A flood far beyond anything a reply can be: 16 MiB for each request.
inline constexpr std::uint64_t kDefaultFloodBytes = 16ULL << 20;
// The noise of a flood: byte i of it, the same on every run.
std::uint8_t floodByte(std::uint64_t i);

// A reply that starts 200 ms late completes between the tool's third and fourth poll of a
// one-register read at 38400 baud (first poll 53 ms after the request, then every 51 ms).
inline constexpr std::uint32_t kDefaultLateMs = 200;
// With a 100 ms pause between the halves, a one-register reply is still incomplete at the
// first poll and complete at the second; so is the 406-byte capture.
inline constexpr std::uint32_t kDefaultDribbleGapMs = 100;
// A second copy 5 ms after the first one started: an 8-byte reply (8 x 11 / 38400 s = 2.3 ms on the
// line) is through by then, so the copy follows it after a pause, well inside the tool's first
// poll.
inline constexpr std::uint32_t kDefaultCopyGapMs = 5;
// Noise bytes the line adds before a reply.
inline constexpr std::size_t kNoiseBytes = 3;

// How the drive puts a reply on the line: bytes and the time (from the end of the request)
// each piece starts. Pacing between bytes is the line's business, not the model's.
struct ReplyPlan {
    struct Piece {
        std::uint64_t delayUs = 0;  // after the previous piece has gone out
        link::Bytes bytes;
        // Another copy of the reply, a frame of its own: delayUs counts from the start of the
        // piece before it. It still waits for the transmitter, as every piece does.
        bool copy = false;
    };
    std::vector<Piece> pieces;
    bool vanish = false;  // the line disappears once the pieces are out
    // After the pieces: this many noise bytes (floodByte()), as fast as the line takes them.
    std::uint64_t floodBytes = 0;

    link::Bytes allBytes() const;
};

// The QZ318-RL as the tool sees it: registers, EEPROM, step test, error records,
// pulse generator, live readings, and the protocol with its two-byte read count.
//
// It answers device address 1 only and ignores frames with a bad CRC, as a Modbus slave
// does. A function other than 3 and 6 gets exception 1, a read of 0 or more than 256
// registers exception 3 (standard five-byte exception replies).
class DriveModel {
public:
    // The drive's firmware needs 1.5 ms from the end of a request to the start of its reply.
    static constexpr std::uint64_t kReactionUs = 1500;
    // Largest read the firmware serves (the step-test capture is 200).
    static constexpr std::uint16_t kMaxReadCount = 256;

    DriveModel();

    // A complete 8-byte request received at nowUs gives the reply plan (empty: silence).
    ReplyPlan handleRequest(const link::Bytes& frame, std::uint64_t nowUs);

    // The register file as the drive holds it now. The step-test capture (registers 5..204)
    // and the error records (16..25) share their numbers with other registers and are kept
    // apart: see capture() and errorRecord().
    std::uint16_t reg(std::uint16_t number) const;
    void setReg(std::uint16_t number, std::uint16_t value);
    // Power cycle: RAM comes back from the EEPROM copy; test mode, pulse generator and
    // protection are off; error records survive.
    void restart();
    std::uint16_t eeprom(std::uint16_t number) const;
    int eepromCommits() const { return m_eepromCommits; }
    // The stored parameters' EEPROM copy, for keeping it across runs of the program.
    std::map<std::uint16_t, std::uint16_t> eepromImage() const { return m_eeprom; }
    // Loads an EEPROM copy (registers outside the stored set are ignored); restart() then
    // brings it into RAM.
    void loadEeprom(const std::map<std::uint16_t, std::uint16_t>& image);

    void setFault(const FaultConfig& fault);
    const FaultConfig& fault() const { return m_fault; }
    // Requests addressed to the drive so far, spoiled or not.
    int requestsReceived() const { return m_requests; }

    // The step test's last capture, served by reads that start at register 5.
    const Capture& capture() const { return m_capture; }
    // Error records 0..9, newest first, served by reads that start at register 16. Only the
    // low byte means something to the tool: bit 0 over current, 1 over voltage, 2 low
    // voltage, 3 phase error, 4 encoder, 6 tracking error.
    static constexpr std::size_t kErrorRecords = 10;
    std::uint16_t errorRecord(std::size_t index) const { return m_records.at(index); }
    void setErrorRecord(std::size_t index, std::uint16_t value) { m_records.at(index) = value; }
    // The drive logs a fault: the records move down by one (the oldest drops out), record 0
    // is the new one, and the drive goes into protection.
    void raiseFault(std::uint16_t record);
    // Whether the drive raises faults by itself as time passes (see drive_events.h); off
    // unless asked for, so that tests see only the records they set.
    void setRaisesFaults(bool on) { m_raisesFaults = on; }
    int stepTestsRun() const { return m_stepTests; }
    // The motor the step test drives (kStandardWinding unless set).
    void setWinding(const Winding& winding) { m_winding = winding; }
    const Winding& winding() const { return m_winding; }
    bool inTestMode() const { return m_testMode; }
    // The drive stops the motor after a fault until it is told to release (16 = 0 or 1).
    bool inProtection() const { return m_protection; }
    bool pulseGeneratorRunning() const { return m_pulseRunning; }
    // Moves the generator has begun since its last start (1 = 1, 9 or 76 = 0 stops it),
    // counting while it runs; at most the repeat count.
    std::uint64_t pulseMovesBegun(std::uint64_t nowUs) const;

    // Whether a register is one of the live readings: the firmware's own range, which the
    // tool's table of readings must match.
    static bool isReading(std::uint16_t number);
    // The live readings 34..41 move with time. Frozen, they keep what setReg() put there.
    void setReadingsFrozen(bool frozen) { m_readingsFrozen = frozen; }
    // The readings follow the script instead (readings_script.h), its trip included.
    void setReadingsScript(const ReadingsScript& script) { m_script = script; }

    // The stored parameters, in the order the tool reads them, with factory values: the
    // firmware's own table, which the tool's register map must match.
    struct StoredRegister {
        std::uint16_t number;
        std::uint16_t factory;
    };
    static std::span<const StoredRegister> storedRegisters();
    static bool isStored(std::uint16_t number);

private:
    link::Bytes answer(const link::Bytes& frame, std::uint64_t nowUs);
    link::Bytes readReply(std::uint16_t first, std::uint16_t count) const;
    void write(std::uint16_t number, std::uint16_t value, std::uint64_t nowUs);
    void runStepTest();
    void updateReadings(std::uint64_t nowUs);
    void updateFaults(std::uint64_t nowUs);
    void updatePulseGenerator(std::uint64_t nowUs);
    bool spoils(const link::Bytes& frame);
    ReplyPlan spoil(link::Bytes reply, std::uint8_t function);
    void powerOn();

    std::map<std::uint16_t, std::uint16_t> m_regs;
    std::map<std::uint16_t, std::uint16_t> m_eeprom;
    int m_eepromCommits = 0;
    FaultConfig m_fault;
    int m_requests = 0;
    int m_spoiled = 0;
    std::mt19937 m_noise{1234};

    Capture m_capture{};
    Winding m_winding = kStandardWinding;
    std::array<std::uint16_t, kErrorRecords> m_records{};
    int m_stepTests = 0;
    bool m_testMode = false;
    bool m_protection = true;
    bool m_pulseRunning = false;
    std::optional<std::uint64_t> m_pulseEndsUs;     // empty: runs until stopped
    std::optional<std::uint64_t> m_pulseStartUs;    // the last start command
    std::optional<std::uint64_t> m_pulseStoppedUs;  // a stop command after it
    std::uint64_t m_pulseEachUs = 0;                // one move and its interval
    bool m_readingsFrozen = false;
    std::optional<ReadingsScript> m_script;
    bool m_scriptTripped = false;
    bool m_raisesFaults = false;
    std::uint64_t m_faultsRaised = 0;
};

}  // namespace veltrane::sim
