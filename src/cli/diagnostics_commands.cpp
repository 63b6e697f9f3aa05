/*
 * Turns the errors options into a run that can first send one command to the drive's error log and
 * then prints its records. PrepareErrors settles the choice without touching a session and passes
 * it on to ErrorsCommand, where a failed write or read ends the run through driveFailure before
 * any record is printed.
 */
#include "cli/diagnostics_commands.h"

#include "link/translation.h"

#include "parameters/drive_records.h"

namespace veltrane::cli {

int ErrorsCommand(Session& session, std::optional<parameters::ErrorLogCommand> command) {
    link::DriveLink& link = session.link();
    link::DriveLink::Sequence sequence(link);
    link::Progress::Scope progress(link.progress());
    if (command) {
        const bool clear = *command == parameters::ErrorLogCommand::ClearAllRecords;
        link.progress().report(clear ? link::translated("cli", "Clearing error records")
                                     : link::translated("cli", "Releasing protection"));
        // A failed write returns before the read, so records are not shown as if the command had
        // gone through.
        if (parameters::SendErrorLogCommand(link, *command) != link::TxResult::Done) {
            return session.driveFailure(
                link::translated("cli", "writing %1 to register 16").arg(clear ? 1 : 0));
        }
    }
    parameters::ErrorRecords records{};  // ReadErrorRecords tells its progress
    if (parameters::ReadErrorRecords(link, records) != link::TxResult::Done) {
        return session.driveFailure(link::translated("cli", "reading the error records (registers 16..25)"));
    }
    link.progress().clear();
    for (std::size_t k = 0; k < records.size(); ++k) {
        session.output().print(parameters::DescribeErrorRecord(static_cast<int>(k), records[k]) +
                               QLatin1Char('\n'));
    }
    return kExitOk;
}

Prepared PrepareErrors(const Invocation& call) {
    if (call.isSet(Opt::Clear) && call.isSet(Opt::Release)) {
        return call.usage(link::translated("cli", "--clear and --release go one at a time"));
    }
    // Left empty, it makes ErrorsCommand skip the write and only read. The check above lets at
    // most one line below set it.
    std::optional<parameters::ErrorLogCommand> command;
    if (call.isSet(Opt::Clear)) command = parameters::ErrorLogCommand::ClearAllRecords;
    if (call.isSet(Opt::Release)) command = parameters::ErrorLogCommand::ReleaseProtection;
    // Captured by value, because the local is gone once this function has returned.
    return Run([command](Session& session) { return ErrorsCommand(session, command); });
}

}  // namespace veltrane::cli
