#pragma once

#include <optional>

#include "cli/cli_session.h"
#include "parameters/drive_diagnostics.h"

namespace veltrane::cli {

// errors: the ten error records, one line each; with a command, the command first and the
// records read again after it, as the error log does.
int ErrorsCommand(Session& session, std::optional<parameters::ErrorLogCommand> command);

// watch: the live readings (registers 34..41) as CSV lines with a time column, every
// intervalMs, until count lines (0: no limit) or a stop request (a signal, or standard
// output that no longer takes the lines).
int WatchCommand(Session& session, int intervalMs, int count);

// Waits, processing events, until the tick count reaches due or a stop is requested; the
// wait is cut into short pieces so that a stop ends it promptly.
void WaitUntilTick(Session& session, std::uint32_t due);

}  // namespace veltrane::cli
