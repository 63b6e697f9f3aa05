#include "sim/far_side_line.h"

#include <cmath>
#include <vector>

namespace veltrane::sim {

std::string describeLine(const FarSideLine& line) {
    const char parity = line.parity == FarSideLine::Parity::Even  ? 'E'
                        : line.parity == FarSideLine::Parity::Odd ? 'O'
                                                                  : 'N';
    return std::to_string(line.baud) + ' ' + std::to_string(line.dataBits) + parity +
           std::to_string(line.stopBits);
}

link::Bytes asReceivedBy(const link::Bytes& sent, const FarSideLine& line) {
    if (line == kDriveLine || sent.empty()) return sent;
    if (line.baud <= 0) return link::Bytes(sent.size(), 0x00);  // a hung-up line: noise only
    // The drive's waveform, one entry per bit at its own rate: start, 8 data bits (least
    // significant first), 2 stop bits; the line idles high after it.
    std::vector<bool> bits;
    bits.reserve(sent.size() * 11);
    for (const std::uint8_t byte : sent) {
        bits.push_back(false);
        for (int bit = 0; bit < 8; ++bit) bits.push_back(((byte >> bit) & 1) != 0);
        bits.push_back(true);
        bits.push_back(true);
    }
    const auto level = [&bits](double at) {
        const auto index = static_cast<std::size_t>(std::floor(at));
        return index >= bits.size() ? true : static_cast<bool>(bits[index]);
    };
    // The far side's bit time in the drive's bit times.
    const double bitTime = static_cast<double>(kDriveLine.baud) / line.baud;
    const bool parityBit = line.parity != FarSideLine::Parity::None;
    const int frameBits = 1 + line.dataBits + (parityBit ? 1 : 0);
    link::Bytes received;
    std::size_t from = 0;
    while (from < bits.size()) {
        // The next start bit: the first low bit from here.
        std::size_t edge = from;
        while (edge < bits.size() && bits[edge]) ++edge;
        if (edge >= bits.size()) break;
        const double start = static_cast<double>(edge);
        if (level(start + 0.5 * bitTime)) {  // a glitch, not a start bit
            from = edge + 1;
            continue;
        }
        int value = 0;
        int ones = 0;
        for (int bit = 0; bit < line.dataBits; ++bit) {
            if (level(start + (1.5 + bit) * bitTime)) {
                value |= 1 << bit;
                ++ones;
            }
        }
        bool good = true;
        if (parityBit) {
            const bool parity = level(start + (0.5 + 1 + line.dataBits) * bitTime);
            const bool odd = ((ones + (parity ? 1 : 0)) % 2) == 1;
            good = line.parity == FarSideLine::Parity::Odd ? odd : !odd;
        }
        const double stopAt = start + (0.5 + frameBits) * bitTime;
        if (!level(stopAt)) good = false;
        received.push_back(good ? static_cast<std::uint8_t>(value) : std::uint8_t{0});
        // The receiver looks for the next start bit from the middle of the stop bit on.
        const auto next = static_cast<std::size_t>(std::ceil(stopAt));
        from = next > edge ? next : edge + 1;
    }
    if (line.stopBits != kDriveLine.stopBits) {
        for (std::size_t i = 0; i < received.size(); i += 2) received[i] = 0x00;
    }
    return received;
}

}  // namespace veltrane::sim
