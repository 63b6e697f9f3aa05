#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/drive_link.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

// The drive-side steps of the diagnostics, shared by the error log window and the command
// line. Each is one transaction in the read-with-retry shape; none shows a message of its own
// (the link's per-attempt messages aside) or touches the lamp or CommFault: the caller runs
// its own failure tail.

using ErrorRecords = std::array<std::uint16_t, reg::kErrorRecordCount>;

// The ten records: one read of 10 registers from 16 (a 26-byte reply), 5 attempts, the normal
// pre-wait, no post-wait. records is filled only on Done. Reported as "Reading error log"
// while it runs.
link::TxResult ReadErrorRecords(link::DriveLink& link, ErrorRecords& records);

// The value written to register 16.
enum class ErrorLogCommand : std::uint16_t {
    ReleaseProtection = 0,
    ClearAllRecords = 1,
};

// Register 16 = command, 5 attempts. Release waits the normal pre-wait, Clear the long one
// (x 25: the drive erases its record store first); both then wait 120 ms before the reply is
// taken. No post-wait: the caller reads the log again at once.
link::TxResult SendErrorLogCommand(link::DriveLink& link, ErrorLogCommand command);

// One live reading (drive_records.h): 12 attempts, pre- and post-wait, the value unsigned.
link::TxResult ReadLiveReading(link::DriveLink& link, std::uint16_t reg, std::uint16_t& value);

// values.size() consecutive registers from first in one read (function 3, count n; the reply
// is 5 + 2n bytes), the normal pre-wait, the post-wait when asked. values is filled, unsigned,
// only on Done.
link::TxResult ReadRegisterRun(link::DriveLink& link, std::uint16_t first, int attempts,
                               bool postWait, std::vector<std::uint16_t>& values);

}  // namespace veltrane::parameters
