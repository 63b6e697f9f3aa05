/*
 * Packs its arguments into one link::Transaction and returns the reply of run unchanged; fields
 * not set here keep the defaults of that type.
 */
#include "parameters/transact.h"

namespace veltrane::parameters {

link::TxReply transact(link::DriveLink& link, std::uint8_t function, float reg, float valueOrCount,
                       int attempts, link::PreWait preWait, bool postWait) {
    link::Transaction tx;
    tx.function = function;
    tx.reg = reg;
    tx.valueOrCount = valueOrCount;
    tx.attempts = attempts;
    tx.preWait = preWait;
    tx.postWait = postWait;
    return link.run(tx);
}

}  // namespace veltrane::parameters
