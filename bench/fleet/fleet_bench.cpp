// The production line's figures: veltrane-cli writing a parameter set (each value read back,
// then the EEPROM commit) to 1, 4 and 8 drives of veltrane-sim at once, with the drive's
// timing and with --fast. Prints the wall time, its ratio to one drive, and the CPU the
// command line (the line process and one process per port) and the simulated drives used.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/sim_drive.h"

extern char** environ;

namespace {

using veltrane::bench::Clock;
using veltrane::bench::msSince;

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Round {
    double wallMs = 0;
    double cliCpu = 0;
    double simCpu = 0;
    int exitCode = -1;
};

// veltrane-cli as a plain child, so that wait4 gives its CPU and that of the processes it
// started per port (it waits for them all).
bool runCli(const QStringList& arguments, Round& round) {
    std::vector<QByteArray> words{QByteArray(VELTRANE_CLI_PROGRAM)};
    for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    round.wallMs = msSince(start);
    round.cliCpu = cpuSeconds(usage);
    round.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool writeSet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(
        "Proportional Gain = 1500 \r\nIntegral Gain = 250 \r\nUser Set Current Value = 2 \r\n"
        "User Set Micro Step = 4 \r\nAmplitude1 = 0 \r\nPhase1 = 0 \r\nAmplitude2 = 0 \r\n"
        "Phase2 = 0 \r\nAmplitude3 = 128 \r\nPhase3 = 128 \r\nIdle Current = 50 \r\n"
        "Idle Current Delay = 2000 \r\nInput Pulse Filter Enable = 0 \r\n"
        "Moderato Control Coefficient = 1000 \r\nInput Pulse Mode = 0 \r\nMotor Stop Mode = 0 \r\n");
    return true;
}

// One line of drives: start them, write to all, stop them.
// plain: one port without --report, the ordinary single-drive run the line is measured
// against.
bool runRound(const QTemporaryDir& dir, const QString& set, int drives, bool fast, bool plain,
              Round& round) {
    const QString links =
        dir.filePath(QStringLiteral("links-%1-%2-%3").arg(drives).arg(fast).arg(plain));
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QStringLiteral(VELTRANE_SIM_PROGRAM),
              {QStringLiteral("--links"), links, QStringLiteral("--count"),
               QString::number(drives), QStringLiteral("--steady")});
    int lines = 0;
    while (lines < drives && sim.waitForReadyRead(10'000)) {
        while (sim.canReadLine()) {
            sim.readLine();
            ++lines;
        }
    }
    if (lines < drives) {
        std::printf("  veltrane-sim did not start %d drives\n", drives);
        return false;
    }
    QStringList ports;
    for (int k = 1; k <= drives; ++k) ports << QDir(links).filePath(QStringLiteral("qz318-%1").arg(k));
    QStringList arguments{QStringLiteral("--port"), ports.join(QLatin1Char(','))};
    // One port alone is a plain run; --report makes it a line of one, as the others are.
    if (!plain) arguments << QStringLiteral("--report") << dir.filePath(QStringLiteral("report.json"));
    if (fast) arguments << QStringLiteral("--fast");
    arguments << QStringLiteral("write") << set;
    const bool ran = runCli(arguments, round);
    sim.terminate();
    sim.waitForFinished(10'000);
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    round.simCpu = cpuSeconds(after) - cpuSeconds(before) - round.cliCpu;
    return ran;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("line.txt"));
    if (!dir.isValid() || !writeSet(set)) return 1;
    std::printf("Write and verify (16 values each read back, EEPROM commit) on N simulated "
                "drives at once\n");
    std::printf("%-8s %-7s %9s %9s %12s %12s %5s\n", "timing", "drives", "wall s", "x one",
                "cli CPU s", "sim CPU s", "exit");
    bool ok = true;
    for (const bool fast : {false, true}) {
        double oneMs = 0;
        for (const int drives : {0, 1, 4, 8}) {
            // 0: one drive the ordinary way, the time of one.
            const bool plain = drives == 0;
            Round round;
            if (!runRound(dir, set, plain ? 1 : drives, fast, plain, round)) {
                ok = false;
                continue;
            }
            if (plain) oneMs = round.wallMs;
            std::printf("%-8s %-7s %9.2f %9.2f %12.2f %12.2f %5d\n", fast ? "--fast" : "drive",
                        plain ? "1 plain" : qPrintable(QString::number(drives)),
                        round.wallMs / 1000.0, oneMs > 0 ? round.wallMs / oneMs : 0.0,
                        round.cliCpu, round.simCpu, round.exitCode);
            std::fflush(stdout);
            ok = ok && round.exitCode == 0;
        }
    }
    std::printf("x one: against one drive written the ordinary way (one port, one process); the\n"
                "line adds a process per port. Goal: 8 drives in at most 1.3 x the time of one.\n");
    return ok ? 0 : 1;
}
