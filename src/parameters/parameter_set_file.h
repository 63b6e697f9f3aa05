#pragma once

#include <array>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "parameters/app_state.h"

namespace veltrane::parameters {

// A parameter set for a drive, read strictly: what the command line writes and compares.
//
// A text file names every parameter once, in any order, one "name = value" line each, with
// the names the windows write ("Proportional Gain = 1000"); values go by name. Blank lines
// are skipped; any other line (an unknown or repeated name, a second "=", a line that is
// not "name = value") is refused, and so is a file that leaves a parameter out. A JSON array
// of {"name", "value"} objects (the "register" of each, when given, must be its own) is read
// the same way, so the command line's JSON goes back in.
//
// By position, the windows' own rule for files from elsewhere: sixteen lines taken in
// DriveParameters order whatever their names say, later lines not read.
//
// Either way every value must lie in the range the windows accept (RangeOf) and be one its
// register holds exactly; with round, a value is replaced by the nearest one its
// register holds instead, and the replacement is reported.
struct SetFileOptions {
    bool byPosition = false;
    bool round = false;
};

struct SetFileContents {
    std::array<float, kParameterCount> values{};
    // Empty when the set is good; otherwise one sentence naming the line (or the JSON
    // entry) and what is wrong with it.
    QString error;
    // With round: "Line 5: Amplitude1 50.5 is sent as 50." per replaced value.
    QStringList rounded;

    bool ok() const { return error.isEmpty(); }
};

SetFileContents ReadParameterSetFile(const QByteArray& bytes, const SetFileOptions& options);

// The command line reads a set's file with at most kMostParameterFileBytes + 1 bytes and
// refuses a larger one before reading it: "more than 1 MiB; that is no parameter file.".
// Empty when bytes are within the limit.
QString ParameterSetSizeError(const QByteArray& bytes);

}  // namespace veltrane::parameters
