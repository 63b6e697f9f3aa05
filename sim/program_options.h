#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/pty_fleet.h"
#include "sim/pty_server.h"

namespace veltrane::sim {

// What veltrane-sim's options set up: one drive, or (with --links and --count) several.
struct ProgramSettings {
    PtyOptions drive;
    PtyFleetOptions fleet;
    std::vector<std::pair<long, Fault>> faulty;  // --faulty K:NAME, as given
};

// One option of veltrane-sim, one row each in programOptions(): the parser and the help read
// the table.
struct ProgramOption {
    const char* name;       // "--delay-ms"
    const char* valueName;  // "N"; nullptr for a switch
    // Its lines in the help, '\n' between them; empty for an option the help names in the
    // row of the option it goes with (see with).
    std::string help;
    // Sets the option from its value (empty for a switch); false when the value is bad. Null
    // for --help.
    bool (*apply)(std::string_view value, ProgramSettings& settings);
    const char* alias = nullptr;  // another name: "-h"
    const char* with = nullptr;   // an option shown in this row: "--links DIR --count N"
};

// The options in the order the help lists them.
const std::vector<ProgramOption>& programOptions();

// The text of --help.
std::string programUsage();

// The arguments read: the settings to run with, the help asked for, or the argument that is
// bad (the option, or the value it was given).
struct ReadArguments {
    enum class Outcome { Run, Help, Bad };
    Outcome outcome = Outcome::Run;
    std::string bad;
    ProgramSettings settings;
};
ReadArguments readArguments(int argc, char** argv);

}  // namespace veltrane::sim
