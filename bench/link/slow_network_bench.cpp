// Reading the sixteen-parameter set through a slow network, as a user sees it (the whole
// veltrane-cli run, its start included): veltrane-sim on a pseudo-terminal, ser2net on
// loopback in front of it (raw TCP), and a relay that delays every chunk 700 ms each way (a
// remote plant over a VPN or a cellular link: a 1.4 s round trip), without jitter and with
// +-100 ms. `read` and `--fast read`; the values must be the drive's (those of `--demo read`,
// the same simulated drive's set). The figure each is held to is
//
//     1.2 x (requests x round trip + the same read through ser2net without the relay)
//
// with the requests counted by --stats on the quick network (16 at the drive's timing, 9 runs
// with --fast). Printed, not judged by a test:
//
//   cmake --build build --target veltrane_slow_network_bench veltrane-cli &&
//   ./build/bench/link/veltrane_slow_network_bench [--trace DIR]
//
// With --trace, each run through the relay writes its frame trace (each request's time) to
// DIR/read-jitter0.trace, DIR/fast-read-jitter100.trace and so on.

#include <cstdio>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include "support/delaying_relay.h"
#include "support/ser2net_server.h"
#include "support/sim_drive.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kQuickRuns = 3;
constexpr int kOneWayMs = 700;
constexpr double kRoundTripMs = 2.0 * kOneWayMs;

struct Run {
    double ms = -1;  // -1: it did not run to its end
    int exitCode = -1;
    QString out;
    QString stats;  // the --stats line, what the link saw
    int requests = -1;
};

Run runCli(const QStringList& arguments) {
    QProcess cli;
    Run run;
    const auto start = Clock::now();
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              QStringList{QStringLiteral("--stats")} + arguments);
    if (!cli.waitForStarted(5000) || !cli.waitForFinished(180'000)) {
        cli.kill();
        cli.waitForFinished(5000);
        return run;
    }
    run.ms = msSince(start);
    run.exitCode = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QRegularExpressionMatch stats =
        QRegularExpression(QStringLiteral("requests (\\d+),[^\n]*")).match(err);
    if (stats.hasMatch()) {
        run.stats = stats.captured(0);
        run.requests = stats.captured(1).toInt();
    }
    return run;
}

QString portOf(quint16 port) {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}

struct Quick {
    double ms = 0;
    int requests = -1;
    bool right = true;
};

// The same read through ser2net alone: the median of kQuickRuns, and the requests it took.
Quick quickRead(quint16 server, bool fast, const QString& drivesValues) {
    Quick quick;
    std::vector<double> times;
    for (int i = 0; i < kQuickRuns; ++i) {
        QStringList arguments{QStringLiteral("--port"), portOf(server)};
        if (fast) arguments << QStringLiteral("--fast");
        const Run run = runCli(arguments << QStringLiteral("read"));
        times.push_back(run.ms);
        quick.requests = run.requests;
        quick.right = quick.right && run.exitCode == 0 && run.out == drivesValues;
    }
    quick.ms = median(times);
    return quick;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList given = app.arguments();
    const qsizetype traceAt = given.indexOf(QStringLiteral("--trace"));
    const QString traceDir =
        traceAt > 0 && traceAt + 1 < given.size() ? given.at(traceAt + 1) : QString();
    std::printf(
        "Reading the 16-parameter set with veltrane-cli through ser2net on 127.0.0.1 (raw TCP)\n"
        "in front of veltrane-sim on a pseudo-terminal, behind a relay delaying %d ms each way\n"
        "(round trip %.0f ms); the quick network is ser2net without the relay (median of %d)\n",
        kOneWayMs, kRoundTripMs, kQuickRuns);
    const Run demo = runCli({QStringLiteral("--demo"), QStringLiteral("read")});
    if (demo.exitCode != 0 || demo.out.isEmpty()) {
        std::printf("  veltrane-cli --demo read failed (exit %d)\n", demo.exitCode);
        return 1;
    }
    bench::SimulatedDrive sim;
    if (!sim.start("  ", {QStringLiteral("--steady")})) return 1;
    bench::Ser2netServer server;
    const quint16 raw = server.add(QStringLiteral("tcp"), sim.device(), QStringLiteral("38400n82"));
    if (!server.start()) {
        std::printf("  ser2net did not start (scripts/setup.sh installs it)\n");
        return 1;
    }

    const Quick quick[] = {quickRead(raw, false, demo.out), quickRead(raw, true, demo.out)};
    std::printf("  %-14s %-10s %10s %9s %10s %9s %10s  %s\n", "read", "jitter", "time", "requests",
                "quick", "goal", "ratio", "values");
    bool allRight = true;
    for (int jitterMs : {0, 100}) {
        const testing::RelayDelays delays{.oneWayMs = kOneWayMs, .jitterMs = jitterMs, .seed = 1};
        for (bool fast : {false, true}) {
            const Quick& near = quick[fast ? 1 : 0];
            // A relay of its own per run: each connection's delays start from the seed.
            testing::DelayingRelay relay(raw, delays);
            if (relay.port() == 0) {
                std::printf("  the relay could not listen\n");
                return 1;
            }
            QStringList arguments{QStringLiteral("--port"), portOf(relay.port())};
            if (fast) arguments << QStringLiteral("--fast");
            if (!traceDir.isEmpty()) {
                arguments << QStringLiteral("--trace")
                          << QStringLiteral("%1/%2read-jitter%3.trace")
                                 .arg(traceDir, fast ? QStringLiteral("fast-") : QString())
                                 .arg(jitterMs);
            }
            const Run run = runCli(arguments << QStringLiteral("read"));
            const bool right = run.exitCode == 0 && run.out == demo.out;
            allRight = allRight && right && near.right;
            const double goalMs = 1.2 * (near.requests * kRoundTripMs + near.ms);
            std::printf("  %-14s +-%-3d ms %10.0f %9d %7.0f ms %6.0f ms %10.3f  %s\n",
                        fast ? "--fast read" : "read", jitterMs, run.ms, near.requests, near.ms,
                        goalMs, run.ms / goalMs,
                        right ? "the drive's"
                              : qPrintable(QStringLiteral("WRONG (exit %1)").arg(run.exitCode)));
            std::printf("    %s\n", qPrintable(run.stats));
        }
    }
    std::printf("  %-14s %10.0f ms (%d requests)\n  %-14s %10.0f ms (%d requests)\n", "quick read",
                quick[0].ms, quick[0].requests, "quick --fast", quick[1].ms, quick[1].requests);
    std::printf("  goal <= 1: ratio = time / (1.2 x (requests x %.0f ms + the quick read))\n",
                kRoundTripMs);
    server.stop();
    sim.stop(5000);
    return allRight ? 0 : 1;
}
