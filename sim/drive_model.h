#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>

#include "link/bytes.h"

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
};

struct FaultConfig {
    Fault fault = Fault::None;
    std::uint16_t fromRegister = 0;
    std::uint32_t delayMs = 0;  // LateReply; Dribble uses it as the gap between pieces
    int afterRequests = 0;      // Vanish
    int times = -1;             // how many requests the fault spoils; -1: all of them
};

// How the drive puts a reply on the line: bytes and the time (from the end of the request)
// each piece starts. Pacing between bytes is the line's business, not the model's.
struct ReplyPlan {
    struct Piece {
        std::uint64_t delayUs = 0;  // after the previous piece has gone out
        link::Bytes bytes;
    };
    std::vector<Piece> pieces;
    bool vanish = false;  // the line disappears instead
};

// The QZ318-RL as the tool sees it: registers, EEPROM, step test, error records,
// pulse generator, live readings, and the protocol with its two-byte read count.
class DriveModel {
public:
    DriveModel();

    // A complete 8-byte request received at nowUs gives the reply plan (empty: silence).
    ReplyPlan handleRequest(const link::Bytes& frame, std::uint64_t nowUs);

    std::uint16_t reg(std::uint16_t number) const;
    void setReg(std::uint16_t number, std::uint16_t value);
    // Power cycle: RAM comes back from the EEPROM copy.
    void restart();
    std::uint16_t eeprom(std::uint16_t number) const;
    int eepromCommits() const { return m_eepromCommits; }

    void setFault(const FaultConfig& fault);
    const FaultConfig& fault() const { return m_fault; }

private:
    link::Bytes answer(const link::Bytes& frame, std::uint64_t nowUs);
    void runStepTest();
    void updateReadings(std::uint64_t nowUs);

    std::map<std::uint16_t, std::uint16_t> m_regs;
    std::map<std::uint16_t, std::uint16_t> m_eeprom;
    int m_eepromCommits = 0;
    FaultConfig m_fault;
    int m_requests = 0;
    int m_spoiled = 0;
    std::mt19937 m_noise{1234};
};

}  // namespace veltrane::sim
