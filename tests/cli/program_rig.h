#pragma once

// The real veltrane-cli and veltrane-sim as processes, for the tests of what the system
// decides: signals, pipes, files, exit codes. Every wait has a time-out and none is a sleep.

#include <algorithm>
#include <csignal>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include "link/bytes.h"
#include "support/frames.h"

namespace veltrane::testing {


inline constexpr int kStartMs = 10'000;
// A read of the set takes about 2.6 s, a write with read-backs and the commit about 7 s.
inline constexpr int kRunMs = 60'000;

// veltrane-sim for the length of a test, its frame log on standard error.
class SimDrive {
public:
    explicit SimDrive(const QStringList& options = {}) {
        m_process.start(QStringLiteral(VELTRANE_SIM_PROGRAM), QStringList{"--log"} + options);
        if (!m_process.waitForStarted(kStartMs)) return;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kStartMs)) return;
        }
        m_device = QString::fromUtf8(m_process.readLine()).trimmed();
        // From here on the frame log is what the waits wait for.
        m_process.setReadChannel(QProcess::StandardError);
    }
    ~SimDrive() { stop(); }
    QString device() const { return m_device; }

    // Waits until the drive has received this request (in hex) times times; false after
    // timeoutMs.
    bool waitForRequest(const QString& hex, int timeoutMs = kRunMs, int times = 1) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            m_log += m_process.readAllStandardError();
            if (m_log.count(("tool -> drive: " + hex).toLatin1()) >= times) return true;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0) return false;
            m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 1000)));
        }
    }

    // How often the drive has received this request (in hex) so far.
    int timesReceived(const QString& hex) {
        m_log += m_process.readAllStandardError();
        return static_cast<int>(m_log.count(("tool -> drive: " + hex).toLatin1()));
    }

    // Stops the drive and gives the requests it logged, in hex.
    QStringList requests() {
        stop();
        QStringList out;
        static const QRegularExpression line(QStringLiteral("tool -> drive: ([0-9A-F ]+)$"));
        for (const QString& text : QString::fromUtf8(m_log).split('\n')) {
            const auto match = line.match(text.trimmed());
            if (match.hasMatch()) out << match.captured(1).trimmed();
        }
        return out;
    }

private:
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(kStartMs)) {
            m_process.kill();
            m_process.waitForFinished(kStartMs);
        }
        m_log += m_process.readAllStandardError();
    }

    QProcess m_process;
    QString m_device;
    QByteArray m_log;
};

// The environment of a run: no VELTRANE_ variables from the test's own.
inline QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    return env;
}

// Waits for a started process to end; false (and the process killed) after kRunMs.
inline bool finishes(QProcess& process) {
    if (process.waitForFinished(kRunMs)) return true;
    process.kill();
    process.waitForFinished(kStartMs);
    return false;
}

// veltrane-cli watching a drive: another program that holds the drive's port open from its
// first reading until it is ended.
class PortHolder {
public:
    // Starts it on the drive's port; true once the drive has had its first reading of the
    // offsets, from when on the port is held.
    bool hold(SimDrive& drive) {
        m_process.setProcessEnvironment(cleanEnvironment());
        m_process.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
                        {"--port", drive.device(), "watch", "--interval", "100"});
        return m_process.waitForStarted(kStartMs) &&
               drive.waitForRequest(QStringLiteral("01 03 00 22 00 01"));
    }
    qint64 processId() const { return m_process.processId(); }
    // Ends it with SIGTERM, as a user's kill; false (and the process killed) if it is still
    // there after kRunMs.
    bool end() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        return finishes(m_process);
    }

private:
    QProcess m_process;
};

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QStringList& arguments) {
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    CliRun run;
    if (!cli.waitForStarted(kStartMs)) return run;
    if (!cli.waitForFinished(kRunMs)) {
        cli.kill();
        cli.waitForFinished(kStartMs);
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

inline QString requestHex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return QString::fromStdString(link::toHex(requestFrame(function, reg, value)));
}

}  // namespace veltrane::testing
