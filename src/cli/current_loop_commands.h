#pragma once

#include <QString>

#include "cli/cli_session.h"
#include "cli/invocation.h"
#include "parameters/capture_csv.h"
#include "parameters/gain_tuner.h"
#include "parameters/step_test.h"

namespace veltrane::cli {

// Where step and tune save the capture: the window's CSV and PNG exports. An empty name
// saves nothing.
struct CaptureExports {
    QString csvFile;
    QString pngFile;
};

// step: reads the drive's gains, runs the current-loop step test as the window's Test runs it
// (gains, amplitude, start, capture), then ends test mode (register 2 = 0) whatever
// happened; prints the step metrics and saves the exports asked for. The test's gains stay
// on the drive unless restore; a stop request (signal, closed output) lets the running test
// finish, ends test mode, puts the old gains back and gives kExitMismatch.
int StepCommand(Session& session, const parameters::StepSettings& settings, bool restore,
                const CaptureExports& exports);

// tune: the auto-tuner, one line per test, then the result. The best gains stay on the drive
// (not committed) when the target was met; otherwise the tuner has put the old gains back
// and the exit code is kExitMismatch. A stop request stops it after the running test. The exports are
// of the best capture.
int TuneCommand(Session& session, const parameters::TuneOptions& options,
                const CaptureExports& exports);

// The preparations of step and tune (command_table.h): the ranges the current-loop window's
// boxes allow, and the exports can be written.
Prepared PrepareStep(const Invocation& call);
Prepared PrepareTune(const Invocation& call);

}  // namespace veltrane::cli
