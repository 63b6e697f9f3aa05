#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "link/kept_ports.h"

namespace veltrane::testing {

inline constexpr int kStartMs = 10'000;

// veltrane-sim on a pseudo-terminal for the length of a test, its frame log kept.
class SimOnPty {
public:
    explicit SimOnPty(const QStringList& options = {});
    ~SimOnPty();
    QString device() const { return m_device; }
    // Stops the drive and gives what it logged on standard error.
    QString stopAndLog();

private:
    QProcess m_process;
    QString m_device;
    QByteArray m_log;
};

// ser2net on 127.0.0.1 for the length of a test, with a configuration file written here: one
// connection per call of add(), each on a free port.
class Ser2net {
public:
    Ser2net();
    ~Ser2net();

    // A connection from a TCP port to device, with the accepter's protocol ("tcp" for raw,
    // "telnet(rfc2217)") and the line settings ser2net opens the device with ("38400n82").
    // Returns the port. extraOptions: more "name: value" lines for the connection's options.
    quint16 add(const QString& accepter, const QString& device, const QString& lineSettings,
                const QStringList& extraOptions = {});
    // Starts ser2net and waits until every port listens; false with why() on failure.
    bool start();
    void stop();
    QString why() const { return m_why; }

private:
    QTemporaryDir m_dir;
    QString m_config;
    QList<quint16> m_ports;
    QProcess m_process;
    QString m_why;
};

struct ProgramRun {
    int exitCode = -1;  // -1: did not end by itself within the time allowed
    qint64 elapsedMs = 0;
    QString out;
    QString err;
};
// veltrane-cli with arguments, no VELTRANE_ variables inherited. VELTRANE_TEST_CLI names
// another command line to run instead, words separated by blanks: scripts/test-windows.sh
// gives "wine .../veltrane-cli.exe", so the same cases test the Windows build against the
// same ser2net. Its CR LF line ends are read as LF.
ProgramRun runCli(const QStringList& arguments, int timeoutMs = 60'000);
// Whether runCli runs the Windows build under Wine (VELTRANE_TEST_CLI is set).
bool cliIsWindows();
// What the command line takes to start and end besides its work, for the bounds on a run's
// time: nothing of note on Linux, up to about 2 s for Wine's processes under load.
qint64 startAllowanceMs();

// A settings folder of its own (XDG_CONFIG_HOME) for the programs the test starts, for as
// long as it lives, with the network ports kept there as the connection dialog keeps them.
class KeptPortsFolder {
public:
    KeptPortsFolder();
    ~KeptPortsFolder();
    KeptPortsFolder(const KeptPortsFolder&) = delete;
    KeptPortsFolder& operator=(const KeptPortsFolder&) = delete;
    // Keeps port; empty when kept, else why not.
    QString add(const link::KeptPort& port);

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

}  // namespace veltrane::testing
