#pragma once

#include <cstdint>

#include "link/drive_link.h"

namespace veltrane::parameters {

// One transaction at device address 1: up to `attempts` tries after the pre-wait, then, when
// asked, the post-wait.
link::TxReply transact(link::DriveLink& link, std::uint8_t function, float reg, float valueOrCount,
                       int attempts, link::PreWait preWait, bool postWait);

}  // namespace veltrane::parameters
