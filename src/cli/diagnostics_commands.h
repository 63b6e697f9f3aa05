#pragma once

#include <optional>

#include "cli/cli_session.h"
#include "cli/invocation.h"
#include "cli/watch_options.h"
#include "parameters/drive_diagnostics.h"

namespace veltrane::cli {

// errors: the ten error records, one line each; with a command, the command first and the
// records read again after it, as the error log does.
int ErrorsCommand(Session& session, std::optional<parameters::ErrorLogCommand> command);

// errors' preparation (command_table.h): --clear or --release, one at a time.
Prepared PrepareErrors(const Invocation& call);

// watch: the live readings (registers 34..41) as CSV lines with a time column in
// milliseconds, every interval, until count lines (0: no limit) or a stop request (a signal,
// or standard output that no longer takes the lines).
int WatchCommand(Session& session, Milliseconds interval, int count);

// The host's clock in whole milliseconds, without the tick count's wrap-around at 2^32 ms.
Milliseconds ClockNow(Session& session);
// Waits, processing events, until ClockNow reaches due or a stop is requested; the wait is
// cut into short pieces so that a stop ends it promptly.
void WaitUntil(Session& session, Milliseconds due);

}  // namespace veltrane::cli
