// Shared pieces of the benchmarks that run against veltrane-sim on a pseudo-terminal: the drive
// process, a message service that prints and counts, a lamp that shows nothing, and a stopwatch.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "ui/toolkit/services.h"

namespace veltrane::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The middle of the runs (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints every message with its title and counts them; answers Ok.
class CountingMessages final : public ui::MessageService {
public:
    ui::MessageAnswer show(const ui::Message& message) override {
        std::printf("  message: %s (%s)\n", qPrintable(message.text), qPrintable(message.title));
        ++shown;
        return ui::MessageAnswer::Ok;
    }
    int shown = 0;
};

class NoLamp final : public ui::StatusLamp {
public:
    void show(const QString&) override {}
};

// veltrane-sim as a child process. The simulated drive opens a pseudo-terminal and names its
// device on the first line it prints. With VELTRANE_BENCH_PORT set, the drive is already
// there on that port (a real drive, or under Wine a COM port mapped to veltrane-sim on the
// Linux side) and nothing is started.
class SimulatedDrive {
public:
    // Starts the drive (with veltrane-sim's options) and reads its device name; on failure
    // prints why, after `indent`.
    bool start(const char* indent, const QStringList& options = {}) {
        m_device = qEnvironmentVariable("VELTRANE_BENCH_PORT");
        if (!m_device.isEmpty()) return true;
#ifndef VELTRANE_SIM_PROGRAM
        (void)options;
        std::printf(
            "%sset VELTRANE_BENCH_PORT to the port of a drive: this build has no "
            "veltrane-sim\n",
            indent);
        return false;
#else
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELTRANE_SIM_PROGRAM), options);
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000)) {
            std::printf("%sveltrane-sim did not start: %s\n", indent,
                        qPrintable(m_process.errorString()));
            return false;
        }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return true;
#endif
    }

    const QString& device() const {
        return m_device;
    }

    // Asks the drive to end and waits for it at most `waitMs`.
    void stop(int waitMs) {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        m_process.waitForFinished(waitMs);
    }

private:
    QProcess m_process;
    QString m_device;
};

}  // namespace veltrane::bench
