#include "cli/parameter_set_commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// "register 64 (Amplitude1)"
QString registerText(int index) {
    return QStringLiteral("register %1 (%2)").arg(StoredRegister(index)).arg(plainName(index));
}

// A value as a file holds it: "1000", "2.5".
QString valueText(float value) {
    return parameters::FormatParameterValue(value).trimmed();
}

// With fast timing the set is read in runs of consecutive registers; the windows and the
// drive's timing keep one register a request.
parameters::SetReadShape readShape(const link::DriveLink& link) {
    return link.fastTiming() ? parameters::SetReadShape::Runs
                             : parameters::SetReadShape::OneRegisterARequest;
}

void noteFallBack(Session& session, bool fellBack) {
    if (!fellBack) return;
    session.output().note(QStringLiteral(
        "The drive did not answer a read of several registers in full; the rest of the set "
        "was read one register a request"));
}

}  // namespace

QByteArray ParameterSetJson(const ParameterValues& values) {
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

int ReadCommand(Session& session, const QString& outputFile, bool json) {
    link::DriveLink& link = session.link();
    ParameterValues values{};
    {
        link::DriveLink::Sequence sequence(link);
        link::Progress::Scope progress(link.progress());
        const parameters::SetStep step =
            parameters::ReadParameterSet(link, values, nullptr, readShape(link));
        noteFallBack(session, step.fellBackToSingleReads);
        if (step.result != link::TxResult::Done) {
            return session.driveFailure(QStringLiteral("reading %1").arg(registerText(step.index)));
        }
    }
    const QByteArray bytes =
        json ? ParameterSetJson(values)
             : parameters::FormatParameterFile(session.state().ParameterNames, values);
    if (outputFile.isEmpty()) {
        // Standard output takes LF lines; a file keeps the windows' CR LF.
        QByteArray lines = bytes;
        session.output().printBytes(lines.replace("\r\n", "\n"));
        return kExitOk;
    }
    if (!SaveFile(session.output(), outputFile, bytes)) return kExitOutput;
    session.output().note(QStringLiteral("Read %1 parameters into %2").arg(parameters::kParameterCount).arg(outputFile));
    return kExitOk;
}

namespace {

// A whole-set write that gave up, in one line with its exit code.
int writeSetFailure(Session& session, const parameters::WriteSetOutcome& written) {
    if (written.failedIndex == 0 && !written.failedOnReadBack && session.lastFailureWasRead()) {
        // The read that shows whether the line repeats our requests goes before the first
        // write; it gave up, so no write was sent.
        return session.driveFailure(
            QStringLiteral("reading %1 before the first write").arg(registerText(0)),
            QStringLiteral("nothing was written"));
    }
    const QString what =
        written.failedOnReadBack ? QStringLiteral("reading back %1") : QStringLiteral("writing %1");
    return session.driveFailure(what.arg(registerText(written.failedIndex)));
}

}  // namespace

int CommitCommand(Session& session) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    if (parameters::CommitEeprom(link) != link::TxResult::Done) {
        return session.driveFailure(QStringLiteral("committing to EEPROM (register 12)"));
    }
    session.output().note(QStringLiteral("Committed to EEPROM"));
    return kExitOk;
}

int WriteCommand(Session& session, const ParameterValues& values, bool noCommit) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());

    parameters::WriteSetOptions options;
    options.stopAtFirstFailure = true;
    options.readBack = true;
    options.readBackInRuns = readShape(link) == parameters::SetReadShape::Runs;
    const parameters::WriteSetOutcome written =
        parameters::WriteParameterSet(link, values, options);
    noteFallBack(session, written.fellBackToSingleReads);
    if (written.failedIndex >= 0) {
        return writeSetFailure(session, written);
    }
    if (written.mismatchIndex >= 0) {
        // A drive that holds something else than was sent is not committed.
        session.output().error(
            QStringLiteral("%1 reads back %2 after %3 was written; nothing was committed")
                .arg(registerText(written.mismatchIndex))
                .arg(written.readBackWord)
                .arg(written.sent));
        return kExitMismatch;
    }
    if (noCommit) {
        session.output().note(
            QStringLiteral("Wrote %1 parameters; not committed to EEPROM (--no-commit)")
                .arg(parameters::kParameterCount));
        return kExitOk;
    }
    if (parameters::CommitEeprom(link) != link::TxResult::Done) {
        return session.driveFailure(QStringLiteral("committing to EEPROM (register 12)"));
    }
    session.output().note(QStringLiteral("Wrote %1 parameters and committed them to EEPROM")
                              .arg(parameters::kParameterCount));
    return kExitOk;
}

int PrintDifferences(CliOutput& output, const ParameterValues& first, const QString& firstName,
                     const ParameterValues& second, const QString& secondName,
                     const QString& sameNote) {
    const std::vector<parameters::ComparedParameter> rows =
        parameters::CompareParameterSets(first, second);
    for (const parameters::ComparedParameter& row : rows) {
        if (row.differs) {
            output.print(parameters::DifferenceLine(row, firstName, secondName) +
                         QLatin1Char('\n'));
        }
    }
    if (parameters::DifferingCount(rows) == 0) {
        output.note(sameNote);
        return kExitOk;
    }
    return kExitMismatch;
}

int DiffCommand(Session& session, const ParameterValues& against, const QString& againstName,
                const QString& sameNote) {
    link::DriveLink& link = session.link();
    ParameterValues driveValues{};
    {
        link::DriveLink::Sequence sequence(link);
        link::Progress::Scope progress(link.progress());
        const parameters::SetStep step =
            parameters::ReadParameterSet(link, driveValues, nullptr, readShape(link));
        noteFallBack(session, step.fellBackToSingleReads);
        if (step.result != link::TxResult::Done) {
            return session.driveFailure(QStringLiteral("reading %1").arg(registerText(step.index)));
        }
    }
    return PrintDifferences(session.output(), against, againstName, driveValues,
                            QStringLiteral("drive"), sameNote);
}

int DiffCommand(Session& session, const ParameterValues& fileValues) {
    return DiffCommand(session, fileValues, QStringLiteral("file"),
                       QStringLiteral("The drive holds the file's %1 values").arg(parameters::kParameterCount));
}

int DiffFactoryCommand(Session& session) {
    return DiffCommand(session, parameters::FactoryDefaults(), QStringLiteral("factory"),
                       QStringLiteral("The drive holds the %1 factory values").arg(parameters::kParameterCount));
}

int FactoryResetCommand(Session& session) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());

    parameters::WriteSetOptions options;
    options.stopAtFirstFailure = true;  // a half-written set is not committed
    options.pauseAfterLast = false;     // the commit follows at once
    options.progressSteps = parameters::kParameterCount;
    const parameters::WriteSetOutcome written =
        parameters::WriteParameterSet(link, parameters::FactoryDefaults(), options);
    if (written.failedIndex >= 0) return writeSetFailure(session, written);
    if (parameters::CommitFactoryEepromStep(link) != link::TxResult::Done) {
        return session.driveFailure(QStringLiteral("committing to EEPROM (register 12)"));
    }
    session.output().note(QStringLiteral("Factory settings restored and committed to EEPROM"));
    return kExitOk;
}

}  // namespace veltrane::cli
