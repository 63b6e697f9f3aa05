#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_port.h"

namespace veltrane::testing {

// When each request's last byte crossed the line, in microseconds of the virtual clock.
inline std::vector<std::uint64_t> requestTimesUs(const sim::SimPort& drive) {
    std::vector<std::uint64_t> out;
    for (const auto& record : drive.traffic()) {
        if (record.fromTool) out.push_back(record.timeUs);
    }
    return out;
}

// Every request was answered before the next one went out.
inline bool strictlyAlternating(const sim::SimPort& drive) {
    bool expectRequest = true;
    for (const auto& record : drive.traffic()) {
        if (record.fromTool != expectRequest) return false;
        expectRequest = !expectRequest;
    }
    return expectRequest;
}

}  // namespace veltrane::testing
