#pragma once

#include "cli/cli_output.h"
#include "cli/cli_platform.h"
#include "cli/exit_codes.h"
#include "link/drive_link.h"
#include "parameters/app_state.h"

namespace veltrane::cli {

// One command's connection to the drive: the shared state, the open port and the link on it,
// with the link's messages collected and its progress on standard error.
class Session {
public:
    Session(CliPlatform& platform, link::SerialPort& port, CliOutput& output);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    link::DriveLink& link() { return m_link; }
    parameters::AppState& state() { return m_state; }
    CliPlatform& platform() { return m_platform; }
    CliOutput& output() { return m_output; }

    // After a transaction gave up while doing what ("reading register 64"): prints one line
    // and returns the exit code: the port went away, replies failed their check, or the drive
    // was silent.
    int driveFailure(const QString& what);

private:
    CliPlatform& m_platform;
    CliOutput& m_output;
    link::SerialPort& m_port;
    parameters::AppState m_state;
    CollectedMessages m_messages;
    NoLamp m_lamp;
    ProgressPrinter m_progress;
    link::DriveLink m_link;
};

}  // namespace veltrane::cli
