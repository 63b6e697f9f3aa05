#pragma once

#include <string>
#include <vector>

#include "link/bytes.h"
#include "link/codec.h"
#include "link/crc.h"
#include "parameters/parameter_names.h"
#include "parameters/register_map.h"
#include "support/frames.h"
#include "support/rig.h"

namespace veltrane::testing {

// The rig with the parameter names built, as the main window builds them at start-up.
struct CommandRig : Rig {
    CommandRig() { parameters::BuildParameterNames(app); }

    std::vector<std::string> requestsHex() const {
        std::vector<std::string> out;
        for (const auto& frame : drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
};

// The request frame in hex, CRC included.
inline std::string frameHex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    // For a read, the last argument is the register count, not a value.
    return link::toHex(requestFrame(function, reg, value));
}

inline std::string writeHex(std::uint16_t reg, std::uint16_t value) {
    return frameHex(link::kWriteRegister, reg, value);
}

inline std::string readHex(std::uint16_t reg) {
    return frameHex(link::kReadRegisters, reg, 1);
}

}  // namespace veltrane::testing
