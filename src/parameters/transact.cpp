/*
 * Packs the arguments into one link transaction, runs it and translates the link's result into a
 * StepOutcome for the callers in this namespace.
 */
#include "parameters/transact.h"

namespace veltrane::parameters {

StepOutcome transact(link::DriveLink& link, std::uint8_t function, float reg, float valueOrCount,
                     int attempts, link::PreWait preWait, bool postWait) {
    link::Transaction tx;
    tx.function = function;
    tx.reg = reg;
    tx.valueOrCount = valueOrCount;
    tx.attempts = attempts;
    tx.preWait = preWait;
    tx.postWait = postWait;
    switch (link.run(tx)) {
        case link::TxResult::Done:
            return StepOutcome::Done;
        case link::TxResult::GaveUp:
            return StepOutcome::GaveUp;
        case link::TxResult::Refused:
            return StepOutcome::Refused;
    }
    // Reached only for a value outside the three cases, which then counts as not sent.
    return StepOutcome::Refused;
}

}  // namespace veltrane::parameters
