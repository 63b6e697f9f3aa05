#pragma once

#include <functional>
#include <span>

#include <QString>

#include "cli/cli_session.h"
#include "parameters/capture_csv.h"
#include "parameters/gain_tuner.h"
#include "parameters/step_test.h"

namespace veltrane::cli {

// Draws a captured response as the current-loop window's plot picture and saves it as a
// PNG; false with the reason in error when it cannot. Empty when the program has no picture
// renderer.
using PlotPictureWriter =
    std::function<bool(const parameters::CaptureConditions& conditions,
                       std::span<const float> amperes, const QString& path, QString& error)>;

// Where a step or tune command writes its capture; an empty path writes nothing.
struct CaptureFiles {
    QString csv;
    QString png;
};

// step: the current-loop step test as the window's Test runs it (gains, amplitude, start,
// capture), then test mode ended (register 2 = 0) whatever happened; prints the step metrics
// and writes the window's exports.
int StepCommand(Session& session, const parameters::StepSettings& settings,
                const CaptureFiles& files, const PlotPictureWriter& picture);

// tune: the auto-tuner, one line per test, then the result. The best gains stay on the drive
// (not committed) when the target was met; otherwise the tuner has put the old gains back
// and the exit code is kExitMismatch. Ctrl+C stops after the running test.
int TuneCommand(Session& session, const parameters::TuneOptions& options, const QString& csvFile);

}  // namespace veltrane::cli
