#pragma once

#include <cstdint>

#include "link/drive_link.h"

namespace veltrane::parameters {

enum class StepOutcome {
    Done,     // every transaction answered
    GaveUp,   // a transaction failed every attempt; the caller shows its failure message
    Refused,  // started from inside another transaction's wait; nothing more was sent
};

// One transaction at device address 1: up to `attempts` tries after the pre-wait, then, when
// asked, the post-wait.
StepOutcome transact(link::DriveLink& link, std::uint8_t function, float reg, float valueOrCount,
                     int attempts, link::PreWait preWait, bool postWait);

}  // namespace veltrane::parameters
