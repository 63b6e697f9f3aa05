#include "cli/diagnostics_commands.h"

#include <algorithm>

#include "parameters/drive_records.h"

namespace veltrane::cli {

namespace {
// Waits are cut into pieces this long so that a stop request ends a watch promptly.
constexpr std::int32_t kInterruptCheckMs = 100;
}  // namespace

int ErrorsCommand(Session& session, std::optional<parameters::ErrorLogCommand> command) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    if (command) {
        const bool clear = *command == parameters::ErrorLogCommand::ClearAllRecords;
        link.progress().report(clear ? QStringLiteral("Clearing error records")
                                     : QStringLiteral("Releasing protection"));
        if (parameters::SendErrorLogCommand(link, *command) != link::TxResult::Done) {
            return session.driveFailure(
                QStringLiteral("writing %1 to register 16").arg(clear ? 1 : 0));
        }
    }
    link.progress().report(QStringLiteral("Reading error log"));
    parameters::ErrorRecords records{};
    if (parameters::ReadErrorRecords(link, records) != link::TxResult::Done) {
        return session.driveFailure(QStringLiteral("reading the error records (registers 16..25)"));
    }
    link.progress().clear();
    for (std::size_t k = 0; k < records.size(); ++k) {
        session.output().print(parameters::DescribeErrorRecord(static_cast<int>(k), records[k]) +
                               QLatin1Char('\n'));
    }
    return kExitOk;
}

int WatchCommand(Session& session, Milliseconds interval, int count) {
    link::DriveLink& link = session.link();
    CliOutput& output = session.output();

    QString header = QStringLiteral("time_ms");
    for (const auto& reading : parameters::kReadings) {
        header +=
            QLatin1Char(',') +
            QString::fromLatin1(reading.key.data(), static_cast<qsizetype>(reading.key.size()));
    }
    if (!output.print(header + QLatin1Char('\n'))) return kExitOutput;

    const Milliseconds start = ClockNow(session);
    for (int line = 0; count == 0 || line < count; ++line) {
        if (session.stopRequested()) break;
        const Milliseconds sampleStart = ClockNow(session);
        QString text;
        // A line is printed only when each answer could answer only its own request; one the
        // line made doubtful is read again once.
        for (int pass = 0;; ++pass) {
            link::DriveLink::Certainty certainty(link);
            text = QString::number((sampleStart - start).count());
            for (const auto& reading : parameters::kReadings) {
                std::uint16_t value = 0;
                if (parameters::ReadLiveReading(link, reading.reg, value) !=
                    link::TxResult::Done) {
                    return session.driveFailure(
                        QStringLiteral("reading register %1").arg(reading.reg));
                }
                text += QLatin1Char(',') + QString::number(value);
            }
            if (certainty.certain()) break;
            if (pass == 1) {
                certainty.failWithDoubt();
                return session.driveFailure(QStringLiteral("reading registers %1..%2")
                                                .arg(parameters::kReadings.front().reg)
                                                .arg(parameters::kReadings.back().reg));
            }
        }
        if (!output.print(text + QLatin1Char('\n'))) break;
        if (count != 0 && line + 1 >= count) break;
        // The next line is due one interval after this one started; a slow line is followed
        // at once.
        WaitUntil(session, sampleStart + interval);
    }
    return kExitOk;
}

Milliseconds ClockNow(Session& session) {
    const auto us = static_cast<std::int64_t>(session.platform().host().microsecondCount());
    return Milliseconds{us / 1000};
}

void WaitUntil(Session& session, Milliseconds due) {
    while (!session.stopRequested()) {
        const std::int64_t left = (due - ClockNow(session)).count();
        if (left <= 0) break;
        // WaitMs(n) returns at the first tick more than n ms on: n - 1 lands on the tick.
        session.link().WaitMs(
            static_cast<std::int32_t>(std::min<std::int64_t>(left, kInterruptCheckMs)) - 1);
    }
}

Prepared PrepareErrors(const Invocation& call) {
    if (call.isSet(Opt::Clear) && call.isSet(Opt::Release)) {
        return call.usage(QStringLiteral("--clear and --release go one at a time"));
    }
    std::optional<parameters::ErrorLogCommand> command;
    if (call.isSet(Opt::Clear)) command = parameters::ErrorLogCommand::ClearAllRecords;
    if (call.isSet(Opt::Release)) command = parameters::ErrorLogCommand::ReleaseProtection;
    return Run([command](Session& session) { return ErrorsCommand(session, command); });
}

}  // namespace veltrane::cli
