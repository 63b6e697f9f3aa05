#include "parameters/parameter_transfer.h"

#include "link/codec.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

constexpr std::uint8_t kDevice = link::kDeviceAddress;
constexpr int kReadAttempts = 12;
constexpr int kCommitAttempts = 12;
// The drive needs a moment between two writes of a whole set.
constexpr std::int32_t kPauseBetweenWritesMs = 50;
// The factory commit: the drive stores the set in EEPROM before it answers.
constexpr std::uint32_t kCommitReplyDelayMs = 1000;
constexpr std::uint32_t kCommitSettleMs = 500;

}  // namespace

SetStep ReadParameterSet(link::DriveLink& link, std::array<float, kParameterCount>& values,
                         std::array<std::uint16_t, kParameterCount>* registers) {
    for (int i = 0; i < kParameterCount; ++i) {
        link.progress().report(QStringLiteral("Reading parameters"), i + 1, kParameterCount);
        const link::TxResult result = link.read(StoredRegister(i), 1.0F, kReadAttempts);
        if (result != link::TxResult::Done) return {result, i};
        // Taken unsigned from the reply: 0xFFFF is 65535, never -1.
        const std::uint16_t word = link::replyWord(link.state());
        values[i] = StoredValueFromRegister(i, word);
        if (registers != nullptr) (*registers)[i] = word;
    }
    return {};
}

std::optional<int> FirstUnsendableEntry(const std::array<float, kParameterCount>& values) {
    for (int i = 0; i < kParameterCount; ++i) {
        if (!EncodeStoredValue(i, values[i])) return i;
    }
    return std::nullopt;
}

WriteSetOutcome WriteParameterSet(link::DriveLink& link,
                                  const std::array<float, kParameterCount>& values,
                                  const WriteSetOptions& options) {
    WriteSetOutcome outcome;
    for (int i = 0; i < kParameterCount; ++i) {
        link.progress().report(QStringLiteral("Writing"), i + 1, options.progressSteps);
        const link::TxResult written = link.WriteRegisterChecked(
            kDevice, StoredRegister(i), StoredValueToRegister(i, values[i]));
        if (written == link::TxResult::Refused) {
            outcome.result = written;
            outcome.failedIndex = i;
            return outcome;
        }
        if (written == link::TxResult::GaveUp) {
            if (outcome.failedIndex < 0) outcome.failedIndex = i;
            outcome.result = written;
            if (options.stopAtFirstFailure) return outcome;
        } else if (options.readBack) {
            const link::TxResult read = link.read(StoredRegister(i), 1.0F, kReadAttempts);
            if (read != link::TxResult::Done) {
                if (outcome.failedIndex < 0) {
                    outcome.failedIndex = i;
                    outcome.failedOnReadBack = true;
                }
                outcome.result = read;
                if (options.stopAtFirstFailure || read == link::TxResult::Refused) return outcome;
            } else {
                const std::uint16_t sent = EncodeStoredValue(i, values[i]).value_or(0);
                const std::uint16_t back = link::replyWord(link.state());
                if (back != sent && outcome.mismatchIndex < 0) {
                    outcome.mismatchIndex = i;
                    outcome.sent = sent;
                    outcome.readBackWord = back;
                }
            }
        }
        if (options.pauseAfterLast || i + 1 < kParameterCount) link.WaitMs(kPauseBetweenWritesMs);
    }
    return outcome;
}

link::TxResult CommitEeprom(link::DriveLink& link) {
    link.progress().report(QStringLiteral("Committing to EEPROM"));
    return link.WriteRegisterChecked(kDevice, reg::kEepromCommit, 1.0F);
}

link::TxResult CommitFactoryEepromStep(link::DriveLink& link) {
    link.progress().report(QStringLiteral("Committing to EEPROM"));
    return link.run(FactoryCommitTransaction());
}

link::Transaction FactoryCommitTransaction() {
    link::Transaction commit;
    commit.function = link::kWriteRegister;
    commit.reg = reg::kEepromCommit;
    commit.valueOrCount = 1.0F;
    commit.attempts = kCommitAttempts;
    commit.extraPreWaitMs = kCommitReplyDelayMs;
    commit.afterReceiveMs = kCommitSettleMs;
    return commit;
}

}  // namespace veltrane::parameters
