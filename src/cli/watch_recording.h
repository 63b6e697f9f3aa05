#pragma once

#include <optional>

#include <QString>

#include "cli/cli_session.h"
#include "cli/watch_options.h"
#include "recorder/recorded_registers.h"

namespace veltrane::cli {

// watch with --registers, --duration or --csv: the recorder's samples as CSV.
struct RecordingOptions {
    recorder::RegisterList registers;  // ascending
    std::optional<Milliseconds> duration;  // ends on its own after this long
    Milliseconds interval{0};              // between the starts of two samples; 0: back to back
    int count = 0;                     // samples; 0: no limit
    QString csvFile;                   // empty: standard output
};

// Reads samples of the registers (with --fast as runs of consecutive registers, one request
// each) and writes each as a CSV line as it goes, until the duration or the count is reached,
// a stop request (Ctrl+C, SIGTERM, SIGHUP) or a failure: the drive falls silent, the port
// goes away, the output fills. Then, whatever ended it, a summary per register on standard
// error: samples, minimum, maximum, mean.
int RecordingWatchCommand(Session& session, const RecordingOptions& options);

}  // namespace veltrane::cli
