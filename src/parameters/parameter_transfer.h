#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "link/drive_link.h"
#include "parameters/app_state.h"

namespace veltrane::parameters {

// The whole-set steps on the drive that the main window and the command line share. None
// shows a message of its own (the link's per-attempt messages and WriteRegisterChecked's
// give-up message aside) or touches CommFault: each front end tells its user in its own way.
// Each reports its progress to DriveLink::progress().

struct SetStep {
    link::TxResult result = link::TxResult::Done;
    int index = -1;  // the entry where the step stopped or first failed, -1 when none did
    // Reading in runs: a read of several registers got something else than its full reply,
    // and the rest was read one register a request.
    bool fellBackToSingleReads = false;
};

// How the set is read: one register a request as the windows do, or each run of
// consecutive registers in the register map's order in one request (ParameterRuns), for the
// command line's fast timing.
enum class SetReadShape { OneRegisterARequest, Runs };

// Reads the sixteen registers into values, 12 attempts each request. Stops at the first
// register that does not answer: the entries before it hold the new values, it and the
// later ones keep theirs. registers, when given, receives the words as read. Read in runs,
// a read answered with anything but its full reply sends the rest one register a request.
SetStep ReadParameterSet(link::DriveLink& link, std::array<float, kParameterCount>& values,
                         std::array<std::uint16_t, kParameterCount>* registers = nullptr,
                         SetReadShape shape = SetReadShape::OneRegisterARequest);

// The runs of consecutive registers in the set's order: (first entry, count) pairs.
std::vector<std::pair<int, int>> ParameterRuns();

// The first entry that a write of these values (entries 0, 1, ... of the set) could not put
// on the wire, nullopt when all can.
std::optional<int> FirstUnsendableEntry(std::span<const float> values);

struct WriteSetOptions {
    // The window's save goes on with the next register after one that gave up; the command
    // line stops there. Both stop where the port was lost.
    bool stopAtFirstFailure = false;
    // The drive needs 50 ms between two writes of a set; the factory restore leaves it out
    // after the last one because the commit follows at once.
    bool pauseAfterLast = true;
    // Read each register back after writing it (12 attempts) and compare it with the word
    // sent.
    bool readBack = false;
    // Read back the whole set after the sixteen writes, in runs (see SetReadShape), instead
    // of each register after its write.
    bool readBackInRuns = false;
    // The progress reads "Writing 7/17": the set's writes and the commit that follows; the
    // factory restore counts its writes and names its commit. 0: the writes are not reported
    // (the configuration table tells its own).
    int progressSteps = kParameterCount + 1;
};

struct WriteSetOutcome {
    link::TxResult result = link::TxResult::Done;
    int failedIndex = -1;  // the first entry whose write or read-back gave up
    bool failedOnReadBack = false;
    bool fellBackToSingleReads = false;  // the read-back in runs went one register a request
    int mismatchIndex = -1;              // the first entry whose read-back differed
    std::uint16_t sent = 0;              // its word as sent and as read back
    std::uint16_t readBackWord = 0;

    bool complete() const {
        return result == link::TxResult::Done && failedIndex < 0 && mismatchIndex < 0;
    }
};

// Writes the set's values in register order with WriteRegisterChecked (the current x 1024).
// The caller checks FirstUnsendableEntry first.
WriteSetOutcome WriteParameterSet(link::DriveLink& link,
                                  const std::array<float, kParameterCount>& values,
                                  const WriteSetOptions& options);
// The same for the first values.size() entries of the set: the rows of the configuration
// table, which leaves out the last.
WriteSetOutcome WriteParameterRows(link::DriveLink& link, std::span<const float> values,
                                   const WriteSetOptions& options);

// The commit after a save: register 12 = 1 with WriteRegisterChecked.
link::TxResult CommitEeprom(link::DriveLink& link);

// The commit after a factory restore: register 12 = 1, up to 12 attempts; the drive stores
// the set before it answers, so the reply is looked for a second later and the next step
// waits another half second.
link::TxResult CommitFactoryEepromStep(link::DriveLink& link);

// That commit alone, for callers that report nothing while it runs.
link::TxResult CommitFactoryEeprom(link::DriveLink& link);

}  // namespace veltrane::parameters
