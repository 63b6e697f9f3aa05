/*
 * Moves a whole parameter set between the program and the drive, and commits it to EEPROM. Reads
 * go into copies first and reach the caller only when the link vouches for the pass; writes go
 * register by register, with an optional comparison of the words read back. The usual order is
 * FirstUnsendableEntry, then the writes, then one of the commits. The link carries the shared
 * state: its progress, its last failure and whether the port was lost.
 */
#include "parameters/parameter_transfer.h"

#include "link/translation.h"

#include <algorithm>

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
// Waited after the reply to the factory commit, before the next step can use the line.
constexpr std::uint32_t kCommitSettleMs = 500;

}  // namespace

// Entries at registers 4, 5, 6 and 9, for example, would give (0, 3) and (3, 1). The pairs hold
// entry indexes, not register numbers, and together cover each entry once, in order.
std::vector<std::pair<int, int>> ParameterRuns() {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < kParameterCount; ++i) {
        // The test for an empty list also keeps entry 0 from looking at entry -1.
        if (!runs.empty() && StoredRegister(i) == StoredRegister(i - 1) + 1) {
            ++runs.back().second;
        } else {
            runs.emplace_back(i, 1);
        }
    }
    return runs;
}

namespace {

// One read of `count` registers from entry `first`, tried up to 12 times while the drive
// stays silent or the line garbles the exchange. An answer of another shape (an exception,
// a shorter reply, another byte count: a drive that takes reads of one register only) ends
// it at once with fellBack set.
link::TxReply readRun(link::DriveLink& link, int first, int count, bool& fellBack) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // The link is given one attempt at a time, because the reason for a failure has to be
        // looked at before the next try.
        link::TxReply result = link.read(StoredRegister(first), static_cast<float>(count), 1);
        // Done and Refused both leave here; only a give-up is worth another look.
        if (result != link::TxResult::GaveUp) return result;
        const auto& failure = link.lastFailure();
        // With the port closed, or no failure recorded, further attempts could not help.
        if (!failure || failure->reason == link::FailureReason::PortClosed) return result;
        if (link::failureRow(failure->reason).otherShape) {
            fellBack = true;
            return result;
        }
    }
    return {link::TxResult::GaveUp, {}};
}

}  // namespace

namespace {

// One pass over the set, without judging whether its answers can be relied on. On failure the
// index in the step tells how far it got, and the entries before it are filled.
SetStep readSetOnce(link::DriveLink& link, std::array<float, kParameterCount>& values,
                    std::array<std::uint16_t, kParameterCount>* registers, SetReadShape shape) {
    SetStep step;
    const auto take = [&](int i, std::uint16_t word) {
        values[i] = StoredValueFromRegister(i, word);
        if (registers != nullptr) (*registers)[i] = word;
    };
    int next = 0;
    if (shape == SetReadShape::Runs) {
        for (const auto& [first, count] : ParameterRuns()) {
            link.progress().report(link::translated("parameters", "Reading parameters"),
                                   first + count, kParameterCount);
            bool fellBack = false;
            const link::TxReply result = readRun(link, first, count, fellBack);
            // Tested before the result, which is a give-up in this case too and would otherwise
            // end the whole read.
            if (fellBack) {
                step.fellBackToSingleReads = true;
                break;
            }
            if (result != link::TxResult::Done) return {result, first, false};
            // Taken unsigned from the reply: 0xFFFF is 65535, never -1.
            for (int k = 0; k < count; ++k) {
                take(first + k, result.word(static_cast<std::size_t>(k)));
            }
            // Moves only after a full run was taken, so a fallback resumes at the first entry of
            // the run that failed and does not ask again for those before it.
            next = first + count;
        }
        if (!step.fellBackToSingleReads) return step;
    }
    // Starts at 0 when single reads were asked for, and at the first unread entry after a
    // fallback.
    for (int i = next; i < kParameterCount; ++i) {
        link.progress().report(link::translated("parameters", "Reading parameters"), i + 1,
                               kParameterCount);
        const link::TxReply result = link.read(StoredRegister(i), 1.0F, kReadAttempts);
        if (result != link::TxResult::Done) {
            step.result = result;
            step.index = i;
            return step;
        }
        take(i, result.word());
    }
    return step;
}

}  // namespace

SetStep ReadParameterSet(link::DriveLink& link, std::array<float, kParameterCount>& values,
                         std::array<std::uint16_t, kParameterCount>* registers,
                         SetReadShape shape) {
    // A value is kept only when every answer of the pass could answer only its own request;
    // a pass the line made doubtful (a reply that came twice, or after its request was given
    // up) is read again once, with the link now guarding each answer.
    for (int pass = 0;; ++pass) {
        // The pass works on copies, so a doubtful one leaves the caller's values and registers as
        // they were.
        std::array<float, kParameterCount> read = values;
        std::array<std::uint16_t, kParameterCount> words{};
        if (registers != nullptr) words = *registers;
        // Set up before the first request, so that it covers the whole pass; each pass gets its
        // own.
        link::DriveLink::Certainty certainty(link);
        const SetStep step = readSetOnce(link, read, &words, shape);
        const bool certain = certainty.certain();
        if (certain) {
            // A certain pass that stopped at entry 5 still hands over entries 0 to 4; the rest
            // keep their old values.
            const int taken = step.result == link::TxResult::Done ? kParameterCount : step.index;
            for (int i = 0; i < taken; ++i) {
                values[static_cast<std::size_t>(i)] = read[static_cast<std::size_t>(i)];
                if (registers != nullptr)
                    (*registers)[static_cast<std::size_t>(i)] = words[static_cast<std::size_t>(i)];
            }
            return step;
        }
        // A refusal is passed on as it is, with nothing copied and no second pass.
        if (step.result == link::TxResult::Refused) return step;
        // Only a complete but doubtful first pass is repeated. One that failed as well, or a
        // second doubtful one, is reported as a give-up at entry 0, since no entry was accepted.
        if (pass == 1 || step.result != link::TxResult::Done) {
            certainty.failWithDoubt();
            return {link::TxResult::GaveUp, 0, step.fellBackToSingleReads};
        }
    }
}

std::optional<int> FirstUnsendableEntry(std::span<const float> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!EncodeStoredValue(static_cast<int>(i), values[i])) return static_cast<int>(i);
    }
    return std::nullopt;
}

WriteSetOutcome WriteParameterSet(link::DriveLink& link,
                                  const std::array<float, kParameterCount>& values,
                                  const WriteSetOptions& options) {
    return WriteParameterRows(link, values, options);
}

WriteSetOutcome WriteParameterRows(link::DriveLink& link, std::span<const float> values,
                                   const WriteSetOptions& options) {
    WriteSetOutcome outcome;
    // Values beyond the set are ignored, since they have no register to go to.
    const int count = static_cast<int>(std::min<std::size_t>(values.size(), kParameterCount));
    for (int i = 0; i < count; ++i) {
        if (options.progressSteps > 0) {
            link.progress().report(link::translated("parameters", "Writing"), i + 1,
                                   options.progressSteps);
        }
        const link::TxResult written = link.WriteRegisterChecked(
            kDevice, StoredRegister(i), StoredValueToRegister(i, values[i]));
        // Ends the writing whatever the options say, unlike a give-up.
        if (written == link::TxResult::Refused) {
            outcome.result = written;
            outcome.failedIndex = i;
            return outcome;
        }
        if (written == link::TxResult::GaveUp) {
            // Keeps the first entry that failed, even if the loop goes on and later ones fail too.
            if (outcome.failedIndex < 0) outcome.failedIndex = i;
            outcome.result = written;
            // Nothing more reaches a drive whose line went away.
            if (options.stopAtFirstFailure || link.portLost()) return outcome;
        } else if (options.readBack && !options.readBackInRuns) {
            const link::TxReply read = link.read(StoredRegister(i), 1.0F, kReadAttempts);
            if (read != link::TxResult::Done) {
                if (outcome.failedIndex < 0) {
                    outcome.failedIndex = i;
                    outcome.failedOnReadBack = true;
                }
                outcome.result = read.result;
                if (options.stopAtFirstFailure || read == link::TxResult::Refused ||
                    link.portLost()) {
                    return outcome;
                }
            } else {
                const std::uint16_t sent = EncodeStoredValue(i, values[i]).value_or(0);
                const std::uint16_t back = read.word();
                // A difference does not stop the writing or change the result, which stays Done;
                // complete() therefore looks at mismatchIndex as well.
                if (back != sent && outcome.mismatchIndex < 0) {
                    outcome.mismatchIndex = i;
                    outcome.sent = sent;
                    outcome.readBackWord = back;
                }
            }
        }
        // With 16 values and pauseAfterLast off there are 15 pauses.
        if (options.pauseAfterLast || i + 1 < count) link.WaitMs(kPauseBetweenWritesMs);
    }
    // Skipped once a write gave up, as the set on the drive is then known to be incomplete.
    if (options.readBack && options.readBackInRuns && outcome.failedIndex < 0) {
        std::array<float, kParameterCount> back{};
        std::array<std::uint16_t, kParameterCount> words{};
        const SetStep read = ReadParameterSet(link, back, &words, SetReadShape::Runs);
        outcome.fellBackToSingleReads = read.fellBackToSingleReads;
        if (read.result != link::TxResult::Done) {
            outcome.result = read.result;
            outcome.failedIndex = read.index;
            outcome.failedOnReadBack = true;
            return outcome;
        }
        // The read covers the whole set, but only the entries written here are compared, and as
        // register words, so no rounding of the shown values can hide a difference.
        for (int i = 0; i < count; ++i) {
            const std::uint16_t sent = EncodeStoredValue(i, values[i]).value_or(0);
            if (words[i] != sent) {
                outcome.mismatchIndex = i;
                outcome.sent = sent;
                outcome.readBackWord = words[i];
                break;
            }
        }
    }
    return outcome;
}

link::TxResult CommitEeprom(link::DriveLink& link) {
    link.progress().report(link::translated("parameters", "Committing to EEPROM"));
    return link.WriteRegisterChecked(kDevice, reg::kEepromCommit, 1.0F);
}

// Adds only the progress line; the wait and the attempts are in CommitFactoryEeprom.
link::TxResult CommitFactoryEepromStep(link::DriveLink& link) {
    link.progress().report(link::translated("parameters", "Committing to EEPROM"));
    return CommitFactoryEeprom(link);
}

link::TxResult CommitFactoryEeprom(link::DriveLink& link) {
    // Uses the plain write, not the checked one, because it needs its own attempt count and waits:
    // the drive is busy storing and answers late.
    return link.write(reg::kEepromCommit, 1.0F, kCommitAttempts,
                      {.extraPreWaitMs = kCommitReplyDelayMs, .afterReceiveMs = kCommitSettleMs});
}

}  // namespace veltrane::parameters
