/*
 * Carries out the drive's diagnostic reads and the error log commands over the link. The error log
 * read goes through the general register-run read, which takes its register count from the size of
 * the caller's vector. Each function hands the link's result back to its caller.
 */
#include "parameters/drive_diagnostics.h"

#include "link/translation.h"

#include <algorithm>

#include "link/codec.h"

namespace veltrane::parameters {

namespace {
constexpr int kErrorLogAttempts = 5;
constexpr int kReadingAttempts = 12;
constexpr std::uint32_t kErrorLogSettleMs = 120;
}  // namespace

link::TxResult ReadErrorRecords(link::DriveLink& link, ErrorRecords& records) {
    link::Progress::Scope progress(link.progress());
    link.progress().report(link::translated("parameters", "Reading error log"));
    // Must be sized before the call, as its size is the count requested: ten words cover registers
    // 16..25.
    std::vector<std::uint16_t> values(records.size());
    const link::TxResult result =
        ReadRegisterRun(link, reg::kErrorRecords, kErrorLogAttempts, false, values);
    if (result == link::TxResult::Done) std::copy(values.begin(), values.end(), records.begin());
    return result;
}

link::TxResult ReadRegisterRun(link::DriveLink& link, std::uint16_t first, int attempts,
                               bool postWait, std::vector<std::uint16_t>& values) {
    const link::TxReply result = link.read(first, static_cast<float>(values.size()), attempts,
                                           {.postWait = postWait});
    if (result != link::TxResult::Done) return result;
    // Reached only on Done, so a failed read leaves the caller's words as they were.
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = result.word(k);
    return result;
}

link::TxResult SendErrorLogCommand(link::DriveLink& link, ErrorLogCommand command) {
    const link::PreWait preWait =
        command == ErrorLogCommand::ClearAllRecords ? link::PreWait::Long : link::PreWait::Normal;
    // The command's number is the register word, sent as a float, which holds every 16-bit value
    // exactly.
    return link.write(reg::kErrorRecords, static_cast<float>(command), kErrorLogAttempts,
                      {.preWait = preWait, .postWait = false, .extraPreWaitMs = kErrorLogSettleMs});
}

link::TxResult ReadLiveReading(link::DriveLink& link, std::uint16_t reg, std::uint16_t& value) {
    const link::TxReply result = link.read(reg, 1.0F, kReadingAttempts);
    // On failure value keeps what it held, so the result must be checked first.
    if (result == link::TxResult::Done) value = result.word();
    return result;
}

}  // namespace veltrane::parameters
