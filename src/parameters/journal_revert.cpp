/*
 * Runs a revert plan step by step, each a write followed by a read of the same register, so the
 * stored entry comes from the drive's reply and not from the plan.
 */
#include "parameters/journal_revert.h"

#include "link/translation.h"

#include "link/codec.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

RevertResult RevertChanges(link::DriveLink& link, AppState& state,
                           const std::vector<RevertStep>& plan) {
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    RevertResult outcome;
    const int total = static_cast<int>(plan.size());
    for (const RevertStep& step : plan) {
        link.progress().report(link::translated("parameters", "Reverting"), outcome.reverted + 1,
                               total);
        outcome.result = link.write(step.reg, step.value);
        if (outcome.result != link::TxResult::Done) return outcome;
        const link::TxReply read = link.read(step.reg);
        outcome.result = read.result;
        if (outcome.result != link::TxResult::Done) return outcome;
        state.DriveParameters[static_cast<std::size_t>(step.index)] =
            StoredValueFromRegister(step.index, read.word());
        // Counted only after the read-back: when step 2 is written but its read fails, reverted
        // stays 1 and the entry of step 2 keeps its old value.
        ++outcome.reverted;
    }
    return outcome;
}

}  // namespace veltrane::parameters
