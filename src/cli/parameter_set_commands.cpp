/*
 * Reads, writes, compares, commits and resets a drive's whole parameter set, in two stages. A
 * Prepare function checks options and files first and returns either an exit code, which ends the
 * run there, or a callable that holds what it needs. Once the port is open the callable runs a
 * command on the session, which moves the set in one link sequence and turns the outcome into
 * messages and an exit code. Reading and both kinds of diff share readDriveSet, the diffs all end
 * in PrintDifferences, and write and factory-reset share writeSetFailure. A commit comes only
 * after every write has succeeded.
 */
#include "cli/parameter_set_commands.h"

#include "link/translation.h"

#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/exit_codes.h"
#include "cli/set_file_check.h"

#include "parameters/parameter_file_format.h"
#include "parameters/parameter_transfer.h"
#include "parameters/register_map.h"
#include "parameters/set_comparison.h"

namespace veltrane::cli {

namespace {

using parameters::kParameterCount;
using parameters::StoredRegister;
using ParameterValues = std::array<float, kParameterCount>;

// "Proportional Gain", without the blank that stands before "=" in a file.
QString plainName(int index) {
    return parameters::ParameterName(index);
}

// "register 64 (Amplitude1)", the parameter by the name the user reads.
QString registerText(int index) {
    return link::translated("cli", "register %1 (%2)")
        .arg(StoredRegister(index))
        .arg(parameters::ParameterCaption(index));
}

// A value as a file holds it: "1000", "2.5".
QString valueText(float value) {
    // FormatParameterValue may pad the number for its column in the file; the trimmed text is what
    // ParameterSetJson turns back into a double.
    return parameters::FormatParameterValue(value).trimmed();
}

// With fast timing the set is read in runs of consecutive registers; the windows and the
// drive's timing keep one register a request.
parameters::SetReadShape readShape(const link::DriveLink& link) {
    return link.fastTiming() ? parameters::SetReadShape::Runs
                             : parameters::SetReadShape::OneRegisterARequest;
}

// Only a note: the fallback changes how the set was read, not whether it was, so the exit code is
// left to the caller.
void noteFallBack(Session& session, bool fellBack) {
    if (!fellBack) return;
    session.output().note(link::translated("cli",
        "The drive did not answer a read of several registers in full; the rest of the set "
        "was read one register a request"));
}

}  // namespace

// The array follows the parameter index, one object for each, and ReadCommand passes it on as it
// is. The English texts have to be in force before the first plainName call, so the object stands
// ahead of the loop and lives to the return.
QByteArray ParameterSetJson(const ParameterValues& values) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QJsonArray set;
    for (int i = 0; i < kParameterCount; ++i) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), plainName(i));
        entry.insert(QStringLiteral("register"), StoredRegister(i));
        // The number as a file would hold it, so 0.98 stays 0.98 and not 0.9800000190734863.
        entry.insert(QStringLiteral("value"), valueText(values[i]).toDouble());
        set.append(entry);
    }
    return QJsonDocument(set).toJson(QJsonDocument::Indented);
}

namespace {

// The drive's whole set into values, as one sequence with its progress; the exit code when a
// register could not be read (said).
std::optional<int> readDriveSet(Session& session, ParameterValues& values) {
    // The sequence and the progress scope are locals, so they last for the whole read and end on
    // every return, the failing one included.
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    const parameters::SetStep step =
        parameters::ReadParameterSet(link, values, nullptr, readShape(link));
    // Told before the result is looked at, so that the user learns of the fallback even when the
    // slower read then fails as well.
    noteFallBack(session, step.fellBackToSingleReads);
    if (step.result == link::TxResult::Done) return std::nullopt;
    // step.index names the register at which the read gave up. Both callers return this code
    // without looking at values, which may be filled only in part.
    return session.driveFailure(link::translated("cli", "reading %1").arg(registerText(step.index)));
}

}  // namespace

int ReadCommand(Session& session, const QString& outputFile, bool json) {
    ParameterValues values{};
    // The output is formatted and written only after the whole set was read, so a drive that fails
    // halfway leaves no partial set on standard output or in the file.
    if (const auto code = readDriveSet(session, values)) return *code;
    const QByteArray bytes =
        json ? ParameterSetJson(values)
             : parameters::FormatParameterFile(session.state().ParameterNames, values);
    if (outputFile.isEmpty()) {
        // Standard output takes LF lines; a file keeps the windows' CR LF.
        QByteArray lines = bytes;
        // replace works in place, hence the copy of the const bytes. No note follows on this path,
        // while the file path below confirms what it wrote.
        session.output().printBytes(lines.replace("\r\n", "\n"));
        return kExitOk;
    }
    if (!SaveFile(session.output(), outputFile, bytes)) return kExitOutput;
    session.output().note(link::translated("cli", "Read %1 parameters into %2").arg(parameters::kParameterCount).arg(outputFile));
    return kExitOk;
}

namespace {

// A whole-set write that gave up, in one line with its exit code.
int writeSetFailure(Session& session, const parameters::WriteSetOutcome& written) {
    // All three conditions are needed. Index 0 alone could also be a failed write of the first
    // register, and failedOnReadBack a failed check after it; only a read that failed before any
    // write allows the words "nothing was written".
    if (written.failedIndex == 0 && !written.failedOnReadBack && session.lastFailureWasRead()) {
        // The read that shows whether the line repeats our requests goes before the first
        // write; it gave up, so no write was sent.
        return session.driveFailure(
            link::translated("cli", "reading %1 before the first write").arg(registerText(0)),
            link::translated("cli", "nothing was written"));
    }
    // Each whole sentence is translated with its %1 still open and the register filled in
    // afterwards, so a language can put the register where its grammar wants it.
    const QString what =
        written.failedOnReadBack ? link::translated("cli", "reading back %1") : link::translated("cli", "writing %1");
    return session.driveFailure(what.arg(registerText(written.failedIndex)));
}

}  // namespace

int CommitCommand(Session& session) {
    link::DriveLink& link = session.link();
    // Held across the commit, as the longer commands hold theirs across the transfer and the
    // commit together.
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    if (parameters::CommitEeprom(link) != link::TxResult::Done) {
        return session.driveFailure(link::translated("cli", "committing to EEPROM (register 12)"));
    }
    session.output().note(link::translated("cli", "Committed to EEPROM"));
    return kExitOk;
}

// The outcome is judged in a fixed order: a register that failed, then one that read back
// differently, then --no-commit, then the commit. Each earlier case returns, so the EEPROM is
// reached only with a set that was written and read back equal.
int WriteCommand(Session& session, const ParameterValues& values, bool noCommit) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());

    parameters::WriteSetOptions options;
    // Without this the remaining registers would still be written after a failure, although the
    // set can no longer be committed.
    options.stopAtFirstFailure = true;
    options.readBack = true;
    // The read-back takes the same shape as a plain read on this link, so runs of registers are
    // used only with fast timing.
    options.readBackInRuns = readShape(link) == parameters::SetReadShape::Runs;
    const parameters::WriteSetOutcome written =
        parameters::WriteParameterSet(link, values, options);
    noteFallBack(session, written.fellBackToSingleReads);
    // A negative index means that nothing failed. Index 0 is a real register, so the test has to
    // be >= 0 here and for the mismatch below.
    if (written.failedIndex >= 0) {
        return writeSetFailure(session, written);
    }
    if (written.mismatchIndex >= 0) {
        // A drive that holds something else than was sent is not committed.
        session.output().error(
            link::translated("cli", "%1 reads back %2 after %3 was written; nothing was committed")
                .arg(registerText(written.mismatchIndex))
                .arg(written.readBackWord)
                .arg(written.sent));
        return kExitMismatch;
    }
    // By now the values have been read back equal, so this is a full success and differs from the
    // normal end only in leaving the EEPROM as it was.
    if (noCommit) {
        session.output().note(
            link::translated("cli", "Wrote %1 parameters; not committed to EEPROM (--no-commit)")
                .arg(parameters::kParameterCount));
        return kExitOk;
    }
    // When this fails the new values have already been written to the drive; the error speaks of
    // the commit alone, so the user can tell it from a failed write.
    if (parameters::CommitEeprom(link) != link::TxResult::Done) {
        return session.driveFailure(link::translated("cli", "committing to EEPROM (register 12)"));
    }
    session.output().note(link::translated("cli", "Wrote %1 parameters and committed them to EEPROM")
                              .arg(parameters::kParameterCount));
    return kExitOk;
}

// Takes two plain sets and never a session, which lets the comparison of two files share it with
// the drive's. With three differing parameters it prints three lines and returns kExitMismatch;
// with none it prints no line, only sameNote, and returns kExitOk.
int PrintDifferences(CliOutput& output, const ParameterValues& first, const QString& firstName,
                     const ParameterValues& second, const QString& secondName,
                     const QString& sameNote) {
    int differing = 0;
    {
        // The differences are lines for scripts (and the many-drives report): the parameters
        // by their files' names, English in every language.
        const link::SourceTexts english;
        const std::vector<parameters::ComparedParameter> rows =
            parameters::CompareParameterSets(first, second);
        for (const parameters::ComparedParameter& row : rows) {
            if (row.differs) {
                output.print(parameters::DifferenceLine(row, firstName, secondName) +
                             QLatin1Char('\n'));
            }
        }
        differing = parameters::DifferingCount(rows);
    }
    if (differing == 0) {
        // sameNote was translated by the caller before the English scope above began, so it is
        // still in the user's language.
        output.note(sameNote);
        return kExitOk;
    }
    return kExitMismatch;
}

int DiffCommand(Session& session, const ParameterValues& against, const QString& againstName,
                const QString& sameNote) {
    ParameterValues driveValues{};
    // A failed read returns its own exit code, so kExitMismatch from a diff means that the whole
    // set was read and compared.
    if (const auto code = readDriveSet(session, driveValues)) return *code;
    // The reference set goes first and the drive second, which gives "file X, drive Y". The labels
    // are literals because they become part of the lines that scripts read.
    return PrintDifferences(session.output(), against, againstName, driveValues,
                            QStringLiteral("drive"), sameNote);
}

int DiffCommand(Session& session, const ParameterValues& fileValues) {
    return DiffCommand(session, fileValues, QStringLiteral("file"),
                       link::translated("cli", "The drive holds the file's %1 values").arg(parameters::kParameterCount));
}

int DiffFactoryCommand(Session& session) {
    return DiffCommand(session, parameters::FactoryDefaults(), QStringLiteral("factory"),
                       link::translated("cli", "The drive holds the %1 factory values").arg(parameters::kParameterCount));
}

int FactoryResetCommand(Session& session) {
    link::DriveLink& link = session.link();
    // One sequence spans the writes and the commit, so the pause left out after the last write is
    // not replaced by other traffic of this command.
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());

    parameters::WriteSetOptions options;
    options.stopAtFirstFailure = true;  // a half-written set is not committed
    options.pauseAfterLast = false;     // the commit follows at once
    options.progressSteps = parameters::kParameterCount;
    const parameters::WriteSetOutcome written =
        parameters::WriteParameterSet(link, parameters::FactoryDefaults(), options);
    // Returning here keeps a partly restored set out of the EEPROM, with the same wording as a
    // failed write command.
    if (written.failedIndex >= 0) return writeSetFailure(session, written);
    if (parameters::CommitFactoryEepromStep(link) != link::TxResult::Done) {
        return session.driveFailure(link::translated("cli", "committing to EEPROM (register 12)"));
    }
    session.output().note(link::translated("cli", "Factory settings restored and committed to EEPROM"));
    return kExitOk;
}

namespace {

// The parameter file of write and diff, read whole and checked; an exit code when it cannot
// be used.
std::variant<int, ParameterValues> setFile(const Invocation& call, int argument = 1,
                                           SetFileFor use = SetFileFor::Drive) {
    parameters::SetFileOptions fileOptions;
    fileOptions.byPosition = call.isSet(Opt::ByPosition);
    fileOptions.round = call.isSet(Opt::Round);
    // argument counts within positional, where 0 is the command itself: in "diff a b", 1 is a and
    // 2 is b.
    const CheckedSetFile file =
        CheckSetFile(call.positional.at(argument), fileOptions, call.platform, call.output, use);
    // The exit code goes back as the int alternative, which every caller tests before it takes the
    // values.
    if (!file.ok()) return file.exitCode;
    for (const QString& note : file.rounded) call.output.note(note);
    return file.values;
}

}  // namespace

Prepared PrepareRead(const Invocation& call) {
    QString file = call.value(Opt::Output);
    // "-" and a missing option both end as an empty name, which ReadCommand takes for standard
    // output.
    if (file == QLatin1String("-")) file.clear();
    const bool json = call.isSet(Opt::Json);
    return Run([file, json](Session& session) { return ReadCommand(session, file, json); });
}

Prepared PrepareWrite(const Invocation& call) {
    auto values = setFile(call);
    // Returning the int ends the run before a port is opened, so a bad file never leads to a
    // write.
    if (const int* code = std::get_if<int>(&values)) return *code;
    const bool noCommit = call.isSet(Opt::NoCommit);
    // The set is copied into the callable, because it runs after this function and its locals are
    // gone.
    return Run([set = std::get<1>(values), noCommit](Session& session) {
        return WriteCommand(session, set, noCommit);
    });
}

Prepared PrepareDiff(const Invocation& call) {
    // The command's own name is in positional too: "diff a b" has three entries and so two files.
    const qsizetype files = call.positional.size() - 1;
    if (call.isSet(Opt::Factory)) {
        if (files != 0) {
            return call.usage(link::translated("cli", "diff --factory compares the drive with the factory "
                                             "values; give no file"));
        }
        return Run([](Session& session) { return DiffFactoryCommand(session); });
    }
    if (files == 0) return call.synopsisError();
    // Standard input can be read to its end only once, so a second "-" would find nothing left.
    if (files == 2 && call.positional.at(1) == QLatin1String("-") &&
        call.positional.at(2) == QLatin1String("-")) {
        return call.usage(link::translated("cli", "diff: only one of the two files can be standard input"));
    }
    // Two files are compared without a port: nothing would have been sent either way.
    const SetFileFor use = files == 2 ? SetFileFor::Comparison : SetFileFor::Drive;
    auto first = setFile(call, 1, use);
    if (const int* code = std::get_if<int>(&first)) return *code;
    if (files == 1) {
        return Run([set = std::get<1>(first)](Session& session) {
            return DiffCommand(session, set);
        });
    }
    // The first file is checked in full before the second is opened, so when both are bad only the
    // first one's error is told.
    auto second = setFile(call, 2, use);
    if (const int* code = std::get_if<int>(&second)) return *code;
    // call is captured by reference, so the invocation and the positional list it refers to must
    // still exist when this runs; the two sets are copies.
    return Offline([&call, a = std::get<1>(first), b = std::get<1>(second)] {
        const QString& nameA = call.positional.at(1);
        const QString& nameB = call.positional.at(2);
        return PrintDifferences(call.output, a, nameA, b, nameB,
                                link::translated("cli", "%1 and %2 hold the same %3 values")
                                    .arg(nameA, nameB)
                                    .arg(parameters::kParameterCount));
    });
}

Prepared PrepareCommit(const Invocation&) {
    return Run([](Session& session) { return CommitCommand(session); });
}

Prepared PrepareFactoryReset(const Invocation& call) {
    // Asked before a Run exists, so without --yes no port is opened. A session has one drive,
    // hence false.
    const QString refusal = FactoryResetRefusal(call.isSet(Opt::Yes), false);
    if (!refusal.isEmpty()) return call.usage(refusal);
    return Run([](Session& session) { return FactoryResetCommand(session); });
}

// yesGiven alone decides; severalDrives only picks the wording. An empty result means go ahead, so
// callers test for emptiness.
QString FactoryResetRefusal(bool yesGiven, bool severalDrives) {
    if (yesGiven) return {};
    return severalDrives ? link::translated("cli", "factory-reset overwrites the drives' parameters and "
                                          "their EEPROM; add --yes to go ahead")
                         : link::translated("cli", "factory-reset overwrites the drive's parameters and "
                                          "its EEPROM; add --yes to go ahead");
}

}  // namespace veltrane::cli
