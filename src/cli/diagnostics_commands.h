#pragma once

#include <optional>

#include "cli/cli_session.h"
#include "cli/invocation.h"
#include "parameters/drive_diagnostics.h"

namespace veltrane::cli {

// errors: the ten error records, one line each; with a command, the command first and the
// records read again after it, as the error log does.
int ErrorsCommand(Session& session, std::optional<parameters::ErrorLogCommand> command);

// errors' preparation (command_table.h): --clear or --release, one at a time.
Prepared PrepareErrors(const Invocation& call);

}  // namespace veltrane::cli
