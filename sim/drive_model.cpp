#include "sim/drive_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "link/crc.h"
#include "sim/drive_events.h"

namespace veltrane::sim {

namespace {

constexpr std::uint8_t kAddress = 1;
constexpr std::uint8_t kRead = 3;
constexpr std::uint8_t kWrite = 6;

// The drive's own firmware table of the stored parameters (EEPROM-backed), factory values.
constexpr auto kStored = std::to_array<DriveModel::StoredRegister>({
    {0, 1000},    // current-loop proportional gain
    {1, 200},     // current-loop integral gain
    {31, 1024},   // running current, amperes x 1024: 1 A
    {32, 1},      // microstep
    {64, 0},      // anti-resonance area 1 amplitude
    {65, 0},      //   phase
    {68, 0},      // area 2 amplitude
    {69, 0},      //   phase
    {72, 128},    // area 3 amplitude
    {73, 128},    //   phase
    {78, 50},     // idle current, percent
    {79, 2000},   // idle current delay, ms
    {80, 0},      // input pulse filter
    {153, 1000},  // mid-speed damping coefficient
    {255, 0},     // pulse-input mode bits
    {33, 0},      // stop mode
});

// Lower and upper speed thresholds of the three anti-resonance areas: fixed in firmware.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 6> kThresholds{{
    {66, 60},
    {67, 180},
    {70, 180},
    {71, 360},
    {74, 360},
    {75, 720},
}};

// Registers with a meaning of their own.
constexpr std::uint16_t kStepTest = 2;
constexpr std::uint16_t kStepAmplitude = 4;
constexpr std::uint16_t kCaptureFirst = 5;
constexpr std::uint16_t kPulseGenerator = 9;
constexpr std::uint16_t kEepromCommit = 12;
constexpr std::uint16_t kRecordsFirst = 16;
constexpr std::uint16_t kPulseVelocity = 22;  // revolutions per second x 100
constexpr std::uint16_t kPulseDistance = 24;  // revolutions x 100
constexpr std::uint16_t kPulseRepeat = 25;
constexpr std::uint16_t kPulseInterval = 27;  // ms
constexpr std::uint16_t kReadingsFirst = 34;
constexpr std::uint16_t kReadingsLast = 41;
constexpr std::uint16_t kPulserClose = 76;

// A drive fresh from the bench has logged an over-current, an over-voltage and a phase error
// (bits 0, 1 and 3 of the record's low byte), newest first.
constexpr std::array<std::uint16_t, 3> kFirstRecords{0x0001, 0x0002, 0x0008};

// The CRC covers all that is in the frame at this moment, so this must be the last step in
// building a reply; a byte changed afterwards makes the CRC wrong.
void appendCrc(link::Bytes& frame) {
    const auto crc = link::ComputeCrc16(frame);
    frame.push_back(crc[0]);
    frame.push_back(crc[1]);
}

link::Bytes exceptionReply(std::uint8_t function, std::uint8_t code) {
    link::Bytes reply{kAddress, static_cast<std::uint8_t>(function | 0x80), code};
    appendCrc(reply);
    return reply;
}

// Clamping comes before the cast so that a negative value cannot wrap to a large count. With
// centre 2048, swing 1800 and period 20 s, the value at 5 s is 2048 + 1800 = 3848.
std::uint16_t wave(double seconds, double centre, double swing, double periodS) {
    const double value = centre + swing * std::sin(2.0 * std::numbers::pi * seconds / periodS);
    return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 4095.0)));
}

// A few counts of ADC noise that change every 100 ms, the same for the same moment.
int jitter(std::uint64_t nowUs, std::uint32_t salt) {
    // Integer division gives one number per 100 ms step, and the salt gives each caller its own
    // sequence. No generator state is kept, so repeated reads within a step agree.
    std::uint32_t x = static_cast<std::uint32_t>(nowUs / 100'000) * 2654435761U ^ salt;
    x ^= x >> 15;
    x *= 2246822519U;
    x ^= x >> 13;
    // The remainder is 0 to 6, so the result lies between -3 and 3.
    return static_cast<int>(x % 7) - 3;
}

}  // namespace

std::uint8_t floodByte(std::uint64_t i) {
    // A cheap scramble: no run of the same byte, nothing that looks like a frame for long.
    const std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::uint8_t>(x >> 56);
}

// Joins the pieces in sending order and drops their delays; a silent plan gives no bytes.
link::Bytes ReplyPlan::allBytes() const {
    link::Bytes out;
    for (const auto& piece : pieces) out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
    return out;
}

std::span<const DriveModel::StoredRegister> DriveModel::storedRegisters() {
    return kStored;
}

bool DriveModel::isStored(std::uint16_t number) {
    return std::any_of(kStored.begin(), kStored.end(),
                       [number](const StoredRegister& s) { return s.number == number; });
}

// powerOn clears the protection flag, so it has to run before the flag is set here. It also needs
// the EEPROM copy filled first, since it loads the registers from it.
DriveModel::DriveModel() {
    for (const auto& stored : kStored) m_eeprom[stored.number] = stored.factory;
    std::copy(kFirstRecords.begin(), kFirstRecords.end(), m_records.begin());
    powerOn();
    m_protection = true;
    updateReadings(0);
}

void DriveModel::powerOn() {
    for (const auto& [number, value] : m_eeprom) m_regs[number] = value;
    for (const auto& [number, value] : kThresholds) m_regs[number] = value;
    // These registers have no EEPROM copy, so a power cycle puts them back to 0.
    for (std::uint16_t number :
         {kStepTest, kStepAmplitude, kPulseGenerator, kEepromCommit, kPulseVelocity, kPulseDistance,
          kPulseRepeat, std::uint16_t{26}, kPulseInterval, std::uint16_t{28}, kPulserClose}) {
        m_regs[number] = 0;
    }
    m_capture = {};
    m_testMode = false;
    m_pulseRunning = false;
    m_pulseEndsUs.reset();
    m_protection = false;
}

void DriveModel::restart() {
    powerOn();
}

// A register that was never set reads as 0, and looking it up does not create an entry in the map.
std::uint16_t DriveModel::reg(std::uint16_t number) const {
    const auto it = m_regs.find(number);
    return it == m_regs.end() ? 0 : it->second;
}

void DriveModel::setReg(std::uint16_t number, std::uint16_t value) {
    m_regs[number] = value;
}

std::uint16_t DriveModel::eeprom(std::uint16_t number) const {
    const auto it = m_eeprom.find(number);
    return it == m_eeprom.end() ? 0 : it->second;
}

// Changes only the EEPROM copy. Stored parameters that the image lacks keep their present EEPROM
// value.
void DriveModel::loadEeprom(const std::map<std::uint16_t, std::uint16_t>& image) {
    for (const auto& [number, value] : image) {
        if (isStored(number)) m_eeprom[number] = value;
    }
}

void DriveModel::setFault(const FaultConfig& fault) {
    m_fault = fault;
    // A new fault starts with its full allowance of spoiled requests, even when the same
    // configuration is set again.
    m_spoiled = 0;
}

ReplyPlan DriveModel::handleRequest(const link::Bytes& frame, std::uint64_t nowUs) {
    // A frame that fails these checks gets an empty plan and is not counted as a request, so it
    // cannot use up afterRequests or times.
    if (frame.size() != 8 || frame[0] != kAddress) return {};
    const auto crc = link::ComputeCrc16(std::span<const std::uint8_t>(frame.data(), 6));
    if (frame[6] != crc[0] || frame[7] != crc[1]) return {};
    ++m_requests;

    // Ask once per request: spoils also counts the hit against the configured limit.
    const bool spoiled = spoils(frame);
    if (spoiled && (m_fault.fault == Fault::Silent || m_fault.fault == Fault::SilentFromRegister)) {
        // Nothing reaches the drive's firmware: it neither acts nor answers.
        return {};
    }
    // With the faults that get this far the drive still acts on the request. A write takes effect
    // even though its reply is then damaged or cut short.
    link::Bytes reply = answer(frame, nowUs);
    if (!spoiled) return {{{kReactionUs, std::move(reply)}}, false};
    return spoil(std::move(reply), frame[1]);
}

bool DriveModel::spoils(const link::Bytes& frame) {
    const std::uint16_t first = static_cast<std::uint16_t>(frame[2] << 8 | frame[3]);
    bool applies = false;
    switch (m_fault.fault) {
        case Fault::None:
            break;
        case Fault::SilentFromRegister:
            applies = first >= m_fault.fromRegister;
            break;
        case Fault::StandardReadReply:
            applies = frame[1] == kRead;
            break;
        case Fault::SingleReads:
            // The count is a 16-bit number in bytes 4 and 5, so this is true for 2 or more
            // registers. A count of 0 is left for answer to refuse.
            applies = frame[1] == kRead && (frame[4] != 0 || frame[5] > 1);
            break;
        case Fault::Vanish:
        case Fault::Silent:
            // The current request is already counted. With afterRequests = 2, requests 1 and 2
            // pass and the third is the first to be hit.
            applies = m_requests > m_fault.afterRequests;
            break;
        default:
            applies = true;
            break;
    }
    if (!applies) return false;
    // A negative limit means no limit. With times = 2, two matching requests are spoiled and the
    // third gets its normal reply.
    if (m_fault.times >= 0 && m_spoiled >= m_fault.times) return false;
    ++m_spoiled;
    return true;
}

ReplyPlan DriveModel::spoil(link::Bytes reply, std::uint8_t function) {
    ReplyPlan plan{{{kReactionUs, {}}}, false};
    auto& first = plan.pieces.front();
    switch (m_fault.fault) {
        case Fault::WrongAddress:
            // Another device's answer, correct in itself.
            reply.resize(reply.size() - 2);
            reply[0] = 2;
            appendCrc(reply);
            break;
        case Fault::CorruptCrc:
            std::swap(reply[reply.size() - 2], reply[reply.size() - 1]);
            // Equal CRC bytes would survive the swap.
            if (reply[reply.size() - 2] == reply[reply.size() - 1]) reply.back() ^= 0xFF;
            break;
        case Fault::StandardReadReply:
            if (function == kRead && reply[1] == kRead) {
                // address, 3, one-byte count, data, CRC: 2N + 5 bytes.
                link::Bytes standard{reply[0], reply[1], reply[3]};
                standard.insert(standard.end(), reply.begin() + 4, reply.end() - 2);
                appendCrc(standard);
                reply = std::move(standard);
            }
            break;
        case Fault::LateReply:
            first.delayUs += 1000ULL * (m_fault.delayMs != 0 ? m_fault.delayMs : kDefaultLateMs);
            break;
        case Fault::Dribble: {
            const std::uint64_t gapMs =
                m_fault.delayMs != 0 ? m_fault.delayMs : kDefaultDribbleGapMs;
            const auto half = static_cast<std::ptrdiff_t>(reply.size() / 2);
            first.bytes.assign(reply.begin(), reply.begin() + half);
            plan.pieces.push_back({gapMs * 1000, link::Bytes(reply.begin() + half, reply.end())});
            return plan;
        }
        case Fault::SurplusByte:
            reply.push_back(0x00);
            break;
        case Fault::SingleReads:
            // Illegal data address: address, function + 128, code, CRC.
            reply = {reply[0], static_cast<std::uint8_t>(function | 0x80), 0x02};
            appendCrc(reply);
            break;
        case Fault::Noise: {
            link::Bytes noisy;
            std::uniform_int_distribution<int> byte(0, 255);
            for (std::size_t i = 0; i < kNoiseBytes; ++i) {
                noisy.push_back(static_cast<std::uint8_t>(byte(m_noise)));
            }
            noisy.insert(noisy.end(), reply.begin(), reply.end());
            reply = std::move(noisy);
            break;
        }
        case Fault::Flood:
            // Something else on the line, far faster than the drive: noise instead of the reply.
            plan.floodBytes = m_fault.floodBytes != 0 ? m_fault.floodBytes : kDefaultFloodBytes;
            return plan;
        case Fault::Vanish:
            // The adapter goes while the drive answers: half the reply, then nothing.
            reply.resize(reply.size() / 2);
            plan.vanish = true;
            break;
        case Fault::Duplicate: {
            // The same frame again, each copy its gap after the one before it started.
            const std::uint64_t gapMs = m_fault.delayMs != 0 ? m_fault.delayMs : kDefaultCopyGapMs;
            first.bytes = reply;
            for (int i = 1; i < m_fault.copies; ++i)
                plan.pieces.push_back({gapMs * 1000, reply, true});
            return plan;
        }
        default:
            break;
    }
    first.bytes = std::move(reply);
    return plan;
}

link::Bytes DriveModel::answer(const link::Bytes& frame, std::uint64_t nowUs) {
    const std::uint8_t function = frame[1];
    const std::uint16_t number = static_cast<std::uint16_t>(frame[2] << 8 | frame[3]);
    const std::uint16_t value = static_cast<std::uint16_t>(frame[4] << 8 | frame[5]);
    // State is brought up to date before the request is carried out. A read then sees the present
    // values, and a write that clears the error log also clears faults that fell due before it.
    updatePulseGenerator(nowUs);
    updateReadings(nowUs);
    updateFaults(nowUs);
    if (function == kRead) {
        if (value == 0 || value > kMaxReadCount) return exceptionReply(function, 3);
        return readReply(number, value);
    }
    if (function == kWrite) {
        // write reports nothing back, so a write it ignores, such as one to a live reading, is
        // echoed like one that took effect.
        write(number, value, nowUs);
        return frame;  // the echo
    }
    return exceptionReply(function, 1);
}

link::Bytes DriveModel::readReply(std::uint16_t first, std::uint16_t count) const {
    // The drive answers a read with a two-byte byte count, unlike standard Modbus.
    const std::uint16_t bytes = static_cast<std::uint16_t>(2 * count);
    link::Bytes reply{kAddress, kRead, static_cast<std::uint8_t>(bytes >> 8),
                      static_cast<std::uint8_t>(bytes & 0xFF)};
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t word = 0;
        if (first == kCaptureFirst && i < kCaptureSamples) {
            // The capture memory is mapped from register 5 for reads that start there.
            word = static_cast<std::uint16_t>(m_capture[i]);
        } else if (first == kRecordsFirst && i < kErrorRecords) {
            // So is the error log from register 16.
            word = m_records[i];
        } else {
            // Reads that start at another number, or run past the end of the special block, come
            // from the register file. The cast wraps the number from 65535 to 0.
            word = reg(static_cast<std::uint16_t>(first + i));
        }
        reply.push_back(static_cast<std::uint8_t>(word >> 8));
        reply.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    appendCrc(reply);
    return reply;
}

void DriveModel::write(std::uint16_t number, std::uint16_t value, std::uint64_t nowUs) {
    switch (number) {
        case kStepTest:
            m_regs[number] = value;
            m_testMode = value != 0;
            if (value == 1) runStepTest();
            return;
        case kPulseGenerator:
            if (value == 1) {
                m_pulseRunning = true;
                m_pulseEndsUs.reset();
                m_pulseStartUs = nowUs;
                m_pulseStoppedUs.reset();
                m_pulseEachUs = 0;
                const std::uint64_t velocity = reg(kPulseVelocity);
                if (velocity != 0) {
                    // Each move covers distance / velocity seconds, then waits the interval.
                    const std::uint64_t moveUs = reg(kPulseDistance) * 1'000'000ULL / velocity;
                    const std::uint64_t eachUs = moveUs + reg(kPulseInterval) * 1000ULL;
                    m_pulseEachUs = eachUs;
                    m_pulseEndsUs = nowUs + reg(kPulseRepeat) * eachUs;
                }
            } else if (value == 0) {
                if (m_pulseRunning && !m_pulseStoppedUs) m_pulseStoppedUs = nowUs;
                m_pulseRunning = false;
            }
            m_regs[number] = m_pulseRunning ? 1 : 0;
            return;
        case kEepromCommit:
            if (value == 1) {
                for (const auto& stored : kStored) m_eeprom[stored.number] = reg(stored.number);
                ++m_eepromCommits;
            }
            return;
        case kRecordsFirst:
            if (value == 1) {
                m_records.fill(0);
                m_protection = false;
            } else if (value == 0) {
                m_protection = false;
            }
            return;
        case kPulserClose:
            m_regs[number] = value;
            if (value == 0) {
                if (m_pulseRunning && !m_pulseStoppedUs) m_pulseStoppedUs = nowUs;
                m_pulseRunning = false;
                m_regs[kPulseGenerator] = 0;
            }
            return;
        default:
            break;
    }
    // The readings cannot be written.
    if (isReading(number)) return;
    m_regs[number] = value;
}

void DriveModel::runStepTest() {
    m_capture = simulateStep(reg(0), reg(1), reg(kStepAmplitude), m_winding);
    ++m_stepTests;
}

// The end is noticed at the first request at or after the due time, so the running flag can stay
// set past it.
void DriveModel::updatePulseGenerator(std::uint64_t nowUs) {
    if (m_pulseRunning && m_pulseEndsUs && nowUs >= *m_pulseEndsUs) {
        m_pulseRunning = false;
        m_regs[kPulseGenerator] = 0;
    }
}

std::uint64_t DriveModel::pulseMovesBegun(std::uint64_t nowUs) const {
    if (!m_pulseStartUs || m_pulseEachUs == 0) return 0;  // never started, or velocity 0
    std::uint64_t until = nowUs;
    if (m_pulseStoppedUs) until = std::min(until, *m_pulseStoppedUs);
    if (until < *m_pulseStartUs) return 0;
    // The first move counts from the start itself, hence the + 1. With 1 s per move, 1.2 s after
    // the start gives 1 + 1 = 2 moves begun.
    const std::uint64_t begun = (until - *m_pulseStartUs) / m_pulseEachUs + 1;
    return std::min<std::uint64_t>(begun, reg(kPulseRepeat));
}

bool DriveModel::isReading(std::uint16_t number) {
    return number >= kReadingsFirst && number <= kReadingsLast;
}

void DriveModel::updateReadings(std::uint64_t nowUs) {
    if (m_readingsFrozen) return;
    // 12-bit ADC counts: the 0-5 V speed input and four potentiometers drift slowly (an
    // operator turning knobs); the current-sensor zero points sit near mid-scale and jitter.
    const double s = static_cast<double>(nowUs) / 1e6;
    m_regs[34] = wave(s, 2048, 1800, 20.0);
    m_regs[35] = wave(s, 1000, 300, 7.0);
    m_regs[36] = wave(s, 3000, 60, 13.0);
    m_regs[37] = wave(s, 1500, 500, 11.0);
    m_regs[38] = wave(s, 800, 200, 5.0);
    m_regs[39] = static_cast<std::uint16_t>(2048 + jitter(nowUs, 0x39));
    m_regs[40] = static_cast<std::uint16_t>(2051 + jitter(nowUs, 0x40));
    m_regs[41] = DebugStateAt(nowUs);
    if (!m_script) return;
    m_regs[34] = AnalogAt(*m_script, s, nowUs);
    if (m_script->potStepS > 0.0) {
        for (std::uint16_t reg = 35; reg <= 38; ++reg) m_regs[reg] = SteppedPotAt(*m_script, reg, s);
    }
    if (m_script->tripAtS && !m_scriptTripped && s >= *m_script->tripAtS) {
        m_scriptTripped = true;
        raiseFault(0x0002);  // over voltage
    }
}

void DriveModel::raiseFault(std::uint16_t record) {
    // The ranges overlap, so the copy runs from the end; a forward copy would fill the log with
    // record 0.
    std::copy_backward(m_records.begin(), m_records.end() - 1, m_records.end());
    m_records[0] = record;
    m_protection = true;
}

// Catches up on all faults due since the last answered request, oldest first. If the first request
// comes at 100 s, two are due: 0x0002 is logged, then 0x0001, which ends up as record 0.
void DriveModel::updateFaults(std::uint64_t nowUs) {
    if (!m_raisesFaults) return;
    while (m_faultsRaised < FaultsRaisedBy(nowUs)) raiseFault(FaultRecord(m_faultsRaised++));
}

}  // namespace veltrane::sim
