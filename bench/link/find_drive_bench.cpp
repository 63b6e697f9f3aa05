// Figures for finding the drive and for the USB adapter's latency timer, against veltrane-sim
// on pseudo-terminals, as a user sees them (the whole veltrane-cli run, its start included):
//  - ports --probe over 12 simulated drives, 3 of them silent and 2 held open by another
//    veltrane-cli, against one silent port alone;
//  - the set read with --fast through a simulated adapter latency of 16 ms, 1 ms and none.
// Printed, not judged by a test:
//
//   cmake --build build --target veltrane_find_drive_bench veltrane-cli &&
//   ./build/bench/link/veltrane_find_drive_bench

#include <cstdio>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/sim_drive.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kRuns = 3;

QProcessEnvironment environmentFor(const QStringList& devices) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        env.insert(QStringLiteral("VELTRANE_COM%1").arg(i + 1), devices.at(i));
    }
    return env;
}

// One veltrane-cli run, in ms; -1 when it failed to run.
double timedRun(const QStringList& arguments, const QProcessEnvironment& env, int* exitCode) {
    QProcess cli;
    cli.setProcessEnvironment(env);
    const auto start = Clock::now();
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    if (!cli.waitForStarted(5000) || !cli.waitForFinished(60000)) return -1;
    const double ms = msSince(start);
    if (exitCode != nullptr) *exitCode = cli.exitCode();
    return ms;
}

double medianRun(const QStringList& arguments, const QProcessEnvironment& env) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(timedRun(arguments, env, nullptr));
    return median(runs);
}

void probeFigures() {
    std::printf("ports --probe (median of %d runs, the whole program):\n", kRuns);
    std::vector<std::unique_ptr<bench::SimulatedDrive>> drives;
    QStringList devices;
    for (int i = 0; i < 12; ++i) {
        QStringList options{"--steady"};
        if (i == 2 || i == 6 || i == 10) options << "--fault" << "silent";
        drives.push_back(std::make_unique<bench::SimulatedDrive>());
        if (!drives.back()->start("  ", options)) return;
        devices << drives.back()->device();
    }
    // Two ports held by another program for the whole run.
    std::vector<std::unique_ptr<QProcess>> holders;
    for (int i : {4, 8}) {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral(VELTRANE_CLI_PROGRAM),
                      {"--port", devices.at(i), "watch", "--interval", "100"});
        holder->waitForStarted(5000);
        holders.push_back(std::move(holder));
    }
    // The holders have their ports once their first line is out.
    for (auto& holder : holders) holder->waitForReadyRead(5000);

    const double all = medianRun({"ports", "--probe"}, environmentFor(devices));
    std::printf("  12 drives, 3 silent, 2 held:  %7.0f ms (the machine's own ports too)\n", all);
    const double oneSilent = medianRun({"ports", "--probe"}, environmentFor({devices.at(2)}));
    std::printf("  1 silent port:                 %7.0f ms (the machine's own ports too)\n",
                oneSilent);
    const double list = medianRun({"ports"}, environmentFor(devices));
    std::printf("  ports without --probe:         %7.0f ms\n", list);
    for (auto& holder : holders) {
        holder->terminate();
        holder->waitForFinished(5000);
    }
    for (auto& drive : drives) drive->stop(2000);
}

void latencyFigures() {
    std::printf("\nread --fast of the set through a USB adapter's latency timer (median of %d):\n",
                kRuns);
    for (int latency : {16, 1, 0}) {
        bench::SimulatedDrive drive;
        QStringList options{"--steady"};
        if (latency > 0) options << "--latency-ms" << QString::number(latency);
        if (!drive.start("  ", options)) return;
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const double fast = medianRun({"--port", drive.device(), "--fast", "read"}, env);
        const double plain = medianRun({"--port", drive.device(), "read"}, env);
        std::printf("  %-6s  --fast %6.0f ms   drive's timing %6.0f ms\n",
                    latency > 0 ? qPrintable(QStringLiteral("%1 ms").arg(latency)) : "none", fast,
                    plain);
        drive.stop(2000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    probeFigures();
    latencyFigures();
    return 0;
}
