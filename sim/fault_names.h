#pragma once

#include <optional>
#include <string_view>

#include "sim/drive_model.h"

namespace veltrane::sim {

// The names the program's --fault option takes: "silent", "silent-from-register",
// "wrong-address", "corrupt-crc", "standard-read-reply", "late-reply", "dribble",
// "surplus-byte", "noise", "vanish", "single-reads", "flood", "duplicate", and "none".
std::string_view faultName(Fault fault);
std::optional<Fault> faultFromName(std::string_view name);

// Every fault, None first.
inline constexpr Fault kAllFaults[] = {
    Fault::None,         Fault::Silent,     Fault::SilentFromRegister,
    Fault::WrongAddress, Fault::CorruptCrc, Fault::StandardReadReply,
    Fault::LateReply,    Fault::Dribble,    Fault::SurplusByte,
    Fault::Noise,        Fault::Vanish,     Fault::SingleReads,
    Fault::Flood,        Fault::Duplicate,
};

}  // namespace veltrane::sim
