#pragma once

#include <vector>

#include "link/drive_link.h"
#include "parameters/app_state.h"
#include "parameters/change_journal.h"

namespace veltrane::parameters {

struct RevertResult {
    link::TxResult result = link::TxResult::Done;
    int reverted = 0;  // parameters written back and read back
};

// Writes each planned parameter back to the value read at connect, in the plan's (register
// set) order, and reads it back into DriveParameters, 12 attempts each. Stops at the first
// transaction that fails. Nothing is committed to the EEPROM. Holds a Sequence throughout and
// reports its steps to the link's progress ("Reverting 2/3").
RevertResult RevertChanges(link::DriveLink& link, AppState& state,
                           const std::vector<RevertStep>& plan);

}  // namespace veltrane::parameters
