#include "link/crc.h"

namespace veltrane::link {

std::array<std::uint8_t, 2> ComputeCrc16(std::span<const std::uint8_t> bytes) {
    // The register is kept as two bytes, shifted right through both, as the drive does it.
    std::uint8_t low = 0xFF;
    std::uint8_t high = 0xFF;
    for (std::uint8_t b : bytes) {
        low ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (low & 0x01) != 0;
            low = static_cast<std::uint8_t>((low >> 1) | ((high & 0x01) << 7));
            high = static_cast<std::uint8_t>(high >> 1);
            if (carry) {
                high ^= 0xA0;
                low ^= 0x01;
            }
        }
    }
    return {low, high};
}

}  // namespace veltrane::link
