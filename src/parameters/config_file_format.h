#pragma once

#include <array>

#include <QByteArray>
#include <QString>

namespace veltrane::parameters {

// The configuration table's file: fifteen lines in the table's row order, each
//   <name as held> "=" <" " or "-"> <number> " " CR LF
// as in a parameter file, without the sixteenth line (the motor stop mode). Names are
// written in UTF-8. On reading, names that are not valid UTF-8 are taken as GB18030, as
// older Windows tools wrote them. A parameter file of the main window (sixteen lines) reads
// as its first fifteen lines.
inline constexpr int kConfigRowCount = 15;

using ConfigNames = std::array<QString, kConfigRowCount>;
using ConfigValues = std::array<float, kConfigRowCount>;

QByteArray FormatConfigFile(const ConfigNames& names, const ConfigValues& values);

struct ConfigFileContents {
    ConfigNames names;
    ConfigValues values{};
    // Empty when all fifteen lines are good; otherwise "Line 5: ..." about the first bad
    // line, and names and values are not to be used.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads and checks all fifteen lines: each must be there, have an "=" and a number after
// it. Whether a number fits its register is checked when it is sent, not here.
ConfigFileContents ParseConfigFile(const QByteArray& bytes);

}  // namespace veltrane::parameters
