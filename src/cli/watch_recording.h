#pragma once

#include <optional>

#include <QString>

#include "cli/cli_session.h"
#include "cli/watch_options.h"
#include "recorder/csv_stream.h"
#include "recorder/recorded_registers.h"

namespace veltrane::cli {

// What watch is asked for. Without --registers, --duration or --csv: the live readings in the
// readings' layout (time_ms, analog, ...), one register a request as at the drive's timing,
// every interval; with any of them: the recorder's layout and a summary at the end.
struct WatchOptions {
    recorder::RegisterList registers = recorder::LiveReadings();  // ascending
    recorder::CsvLayout layout = recorder::CsvLayout::Readings;
    std::optional<Milliseconds> duration;  // ends on its own after this long
    Milliseconds interval{0};              // between the starts of two samples; 0: back to back
    int count = 0;                         // samples; 0: no limit
    QString csvFile;                       // empty: standard output
};

// watch: reads samples of the registers (in the recorder's layout with --fast as runs of
// consecutive registers, one request each) and writes each as a CSV line as it goes, until
// the duration or the count is reached, a stop request (Ctrl+C, SIGTERM, SIGHUP, standard
// output that no longer takes the lines) or a failure: the drive falls silent, the port goes
// away, the output fills. A sample is taken only when each answer could answer only its own
// request; a doubtful one is read again once. In the recorder's layout, whatever ended it, a
// summary per register on standard error: samples, minimum, maximum, mean.
int WatchCommand(Session& session, const WatchOptions& options);

}  // namespace veltrane::cli
