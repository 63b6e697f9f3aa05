#pragma once

#include "cli/cli_output.h"
#include "cli/cli_platform.h"
#include "cli/exit_codes.h"
#include "link/drive_link.h"
#include "parameters/app_state.h"
#include "parameters/change_journal.h"

namespace veltrane::cli {

// One command's connection to the drive: the shared state, the open port and the link on it,
// with nothing said in the middle of a transaction and its progress on standard error.
class Session {
public:
    // device names the port in messages ("/dev/ttyUSB0").
    Session(CliPlatform& platform, link::SerialPort& port, CliOutput& output,
            const QString& device);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    link::DriveLink& link() { return m_link; }
    parameters::AppState& state() { return m_state; }
    CliPlatform& platform() { return m_platform; }
    CliOutput& output() { return m_output; }
    // Every write the drive acknowledged in this run, and what is therefore not in its
    // EEPROM.
    parameters::ChangeJournal& journal() { return m_journal; }
    // One warning line when the run leaves stored parameters on the drive that are not in
    // its EEPROM, naming how many and the command that commits them; also with --quiet.
    void warnNotInEeprom(const QString& commitCommand);

    // After a transaction gave up while doing what ("reading register 64"): prints one line
    // and returns the exit code, from the link's reason: the port went away, bytes came that
    // made no good reply (what came is shown), or nothing came at all (or only our own
    // request, on a line that repeats it). outcome, when given, ends the line ("nothing was
    // written").
    int driveFailure(const QString& what, const QString& outcome = {});
    // The same for a failure taken when it happened (a step that gave up before test mode
    // was ended): its request, not the link's last, is the one named.
    int driveFailure(const QString& what, const std::optional<link::LinkFailure>& failure,
                     const QString& outcome = {});
    // Whether the transaction that gave up last was a read (the read before a first write
    // on a line not yet known is one).
    bool lastFailureWasRead();

    // Ctrl+C, SIGTERM, SIGHUP, or standard output that no longer takes anything: the
    // running command stops at its next safe point and leaves the drive as it found it.
    bool stopRequested() { return m_platform.interrupted() || m_output.outFailed(); }

private:
    CliPlatform& m_platform;
    CliOutput& m_output;
    link::SerialPort& m_port;
    QString m_device;
    parameters::AppState m_state;
    parameters::ChangeJournal m_journal{m_state};
    // What the link tells in the middle of a transaction: nothing for a command line to say
    // then. A command that fails says in one line what went wrong from the link's last
    // failure, once it has given up.
    link::QuietListener m_listener;
    ProgressPrinter m_progress;
    link::DriveLink m_link;
};

}  // namespace veltrane::cli
