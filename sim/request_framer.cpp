/*
 * Slides an eight-byte window over the received bytes, with arrival times kept in step, and gives
 * it out when its last two bytes equal the CRC of the first six.
 */
#include "sim/request_framer.h"

#include <span>

#include "link/crc.h"

namespace veltrane::sim {

std::optional<RequestFramer::Frame> RequestFramer::push(std::uint8_t byte, std::uint64_t atUs) {
    m_bytes.push_back(byte);
    m_times.push_back(atUs);
    if (m_bytes.size() > kRequestLength) {
        m_bytes.erase(m_bytes.begin());
        m_times.erase(m_times.begin());
    }
    if (m_bytes.size() < kRequestLength) return std::nullopt;
    const auto crc = link::ComputeCrc16(std::span<const std::uint8_t>(m_bytes.data(), 6));
    if (m_bytes[6] != crc[0] || m_bytes[7] != crc[1]) return std::nullopt;
    Frame frame{std::move(m_bytes), std::move(m_times)};
    // The moved-from vectors must be emptied before the next byte.
    reset();
    return frame;
}

void RequestFramer::reset() {
    m_bytes.clear();
    m_times.clear();
}

}  // namespace veltrane::sim
