#pragma once

#include <QString>

#include "cli/cli_session.h"
#include "parameters/capture_csv.h"
#include "parameters/gain_tuner.h"
#include "parameters/step_test.h"

namespace veltrane::cli {

// step: the current-loop step test as the window's Test runs it (gains, amplitude, start,
// capture), then test mode ended (register 2 = 0) whatever happened; prints the step metrics
// and, with csvFile, writes the window's CSV export there.
int StepCommand(Session& session, const parameters::StepSettings& settings, const QString& csvFile);

// tune: the auto-tuner, one line per test, then the result. The best gains stay on the drive
// (not committed) when the target was met; otherwise the tuner has put the old gains back
// and the exit code is kExitMismatch. Ctrl+C stops after the running test.
int TuneCommand(Session& session, const parameters::TuneOptions& options, const QString& csvFile);

}  // namespace veltrane::cli
