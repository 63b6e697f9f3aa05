// Figures for the drive link, printed, not judged by a test:
//  (a) timing fidelity: the sixteen stored registers read one by one from the simulated drive
//      on a pseudo-terminal, in real time, against the floor the wait formulas promise;
//  (b) CPU used while WaitMs waits;
//  (c) codec throughput.
//
//   cmake --build build --target veltrane_link_bench && ./build/bench/link/veltrane_link_bench

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include <QCoreApplication>

#include "link/codec.h"
#include "link/crc.h"
#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "support/sim_drive.h"
#include "ui/toolkit/link_messages.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::CountingMessages;
using bench::msSince;
using bench::NoLamp;

// The registers of the stored parameter set, in the order the tool reads them.
constexpr int kStoredRegisters[] = {0, 1, 31, 32, 64, 65, 68, 69, 72, 73, 78, 79, 80, 153, 255, 33};
constexpr int kRuns = 3;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The mean real length of WaitMs(ms) over n calls.
double meanWaitMs(link::DriveLink& driveLink, int ms, int n) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) driveLink.WaitMs(ms);
    return msSince(start) / n;
}

bool timingFidelity() {
    std::printf(
        "(a) Timing fidelity: 16 stored registers, one read-with-retry each (12 attempts),\n"
        "    simulated drive on a pseudo-terminal, QtSerialPort + QtWaitHost, BaudKilo 38\n");
    bench::SimulatedDrive sim;
    if (!sim.start("    ")) return false;
    const QString device = sim.device();
    std::printf("    drive on %s\n", qPrintable(device));

    link::LinkState state;
    link::SystemSerialPort port([device](int) { return device; });
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state, port, host, messagesListener);
    const link::OpenResult opened = port.open(1, QStringLiteral("38400,n,8,2"));
    if (!opened.ok) {
        std::printf("    cannot open %s: %s\n", qPrintable(device), qPrintable(opened.reason));
        return false;
    }
    state.BaudKilo = 38;

    std::vector<double> runs;
    bool allDone = true;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        for (int reg : kStoredRegisters) {
            const auto result = driveLink.read(static_cast<float>(reg));
            allDone = allDone && result == link::TxResult::Done;
        }
        runs.push_back(msSince(start));
    }

    // The floors, from the link's own formulas (ExpectedReplyLength is 8 after these reads).
    // An answered read waits: 8 request bytes x WaitMs(1), the pre-wait, one poll wait after
    // reading the complete reply (inside ReceiveReply), and the post-wait.
    const int preWait = driveLink.replyWaitMs();
    const int pollWait = driveLink.pollWaitMs();
    const int perRegister = 8 * 1 + preWait + pollWait + preWait;
    const double naiveFloorMs = 16.0 * perRegister;
    // WaitMs(ms) returns at the first tick reading more than ms after its start, so the tick
    // count advances by at least ms + 1 in every wait, and a wait starts no earlier than the
    // reading that ended the one before: over the run the tick advances by at least the sum
    // of (ms + 1). A tick advance of K means more than K - 1 ms of real time.
    const int perRegisterTicks = 8 * (1 + 1) + (preWait + 1) + (pollWait + 1) + (preWait + 1);
    const double floorMs = 16.0 * perRegisterTicks - 1.0;
    std::printf(
        "    sum of the waits' lengths: 16 x (8 x 1 + (8x10 div 38 + 50) + (8 div 38 + 50)\n"
        "      + (8x10 div 38 + 50)) = 16 x (8 + %d + %d + %d) = %.0f ms\n",
        preWait, pollWait, preWait, naiveFloorMs);
    std::printf(
        "    floor (ticks): every WaitMs(ms) needs the tick to advance by ms + 1:\n"
        "      16 x (8 x 2 + %d + %d + %d) - 1 = 16 x %d - 1 = %.0f ms\n",
        preWait + 1, pollWait + 1, preWait + 1, perRegisterTicks, floorMs);
    for (int run = 0; run < kRuns; ++run) {
        std::printf(
            "    run %d: measured %.1f ms, ratio %.3f to the floor, %.3f to the sum of\n"
            "      the lengths\n",
            run + 1, runs[run], runs[run] / floorMs, runs[run] / naiveFloorMs);
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf("    median: measured %.1f ms, floor %.0f ms, ratio %.3f (goal 1.00 .. 1.05)%s\n",
                median, floorMs, median / floorMs, allDone ? "" : "  [SOME READS FAILED]");

    // Where the time goes: the real length of each kind of wait.
    const double w1 = meanWaitMs(driveLink, 1, 200);
    const double wPoll = meanWaitMs(driveLink, pollWait, 10);
    const double wPre = meanWaitMs(driveLink, preWait, 10);
    const double predicted = 16.0 * (8 * w1 + wPre + wPoll + wPre);
    std::printf(
        "    real WaitMs lengths: WaitMs(1) %.3f ms, WaitMs(%d) %.3f ms, WaitMs(%d) %.3f ms\n"
        "    the waits alone: %.1f ms (ratio %.3f); the rest, %.1f ms, is the line and\n"
        "    the code between the waits\n",
        w1, pollWait, wPoll, preWait, wPre, predicted, predicted / floorMs, median - predicted);
    if (messages.shown > 0) std::printf("    %d messages shown\n", messages.shown);

    port.close();
    sim.stop(5000);
    return allDone;
}

void cpuWhileWaiting() {
    std::printf("\n(b) CPU while waiting: WaitMs(2000) on QtWaitHost\n");
    link::LinkState state;
    link::SystemSerialPort port([](int) { return QString(); });
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state, port, host, messagesListener);

    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    driveLink.WaitMs(2000);
    const double wall = msSince(start) / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("    wall %.3f s, CPU %.4f s: %.4f CPU seconds per second (goal <= 0.02)\n", wall,
                cpu, cpu / wall);

    // The request-sending pattern: 8 x WaitMs(1), repeated, is the busiest the waits get.
    const double cpuStart1 = cpuSeconds();
    const auto start1 = Clock::now();
    for (int i = 0; i < 500; ++i) driveLink.WaitMs(1);
    const double wall1 = msSince(start1) / 1000.0;
    const double cpu1 = cpuSeconds() - cpuStart1;
    std::printf("    500 x WaitMs(1): wall %.3f s, %.4f CPU seconds per second\n", wall1,
                cpu1 / wall1);
}

void codecThroughput() {
    std::printf("\n(c) Codec throughput: BuildRequest + CheckReply of the matching reply\n");
    struct Case {
        const char* what;
        int count;
    };
    for (const Case c : {Case{"1-register read (8-byte reply)", 1},
                         Case{"200-register read (406-byte reply)", 200}}) {
        link::Bytes reply{1, 3, static_cast<std::uint8_t>((2 * c.count) >> 8),
                          static_cast<std::uint8_t>((2 * c.count) & 0xFF)};
        for (int i = 0; i < c.count; ++i) {
            reply.push_back(static_cast<std::uint8_t>(i >> 8));
            reply.push_back(static_cast<std::uint8_t>(i));
        }
        const auto crc = link::ComputeCrc16(reply);
        reply.push_back(crc[0]);
        reply.push_back(crc[1]);

        const int frames = c.count == 1 ? 2'000'000 : 100'000;
        int accepted = 0;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            const auto built = link::BuildRequest(
                1, link::kReadRegisters, static_cast<float>(i % 256), static_cast<float>(c.count));
            if (!built.frame) continue;
            link::PendingRequest pending;
            std::copy_n(built.frame->begin(), pending.fields.size(), pending.fields.begin());
            pending.valueOrCount = static_cast<float>(c.count);
            pending.expectedReplyLength = built.expectedReplyLength.value_or(0);
            accepted += link::CheckReply(pending, reply).accepted() ? 1 : 0;
        }
        const double seconds = msSince(start) / 1000.0;
        std::printf("    %-36s %.0f frames built and checked per second%s\n", c.what,
                    frames / seconds, accepted == frames ? "" : "  [CHECK FAILED]");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool ok = timingFidelity();
    cpuWhileWaiting();
    codecThroughput();
    return ok ? 0 : 1;
}
