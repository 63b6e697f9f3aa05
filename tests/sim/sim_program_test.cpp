// The veltrane-sim program on a real pseudo-terminal, with a plain POSIX serial client.
// These tests run in real time; every wait is a poll() with a time-out, never a sleep.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "link/bytes.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the simulator
// inherits the test's environment.
extern char** environ;

namespace veltrane::sim {
namespace {

using link::Bytes;
using link::fromHex;
using link::toHex;

// The budget for one whole wait, however many polls it takes: the callers fix a deadline once and
// pass what is left of it to each poll.
constexpr int kTimeoutMs = 3000;

// Held at zero because poll() takes a negative time-out as waiting without end. A rest of less
// than a millisecond is cut to 0, which makes poll() return at once.
int msLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return std::max<int>(0, static_cast<int>(left.count()));
}

// The program with its standard output on a pipe.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& options) {
        int fds[2];
        // Without a pipe nothing is started, and both members keep their -1, which the destructor
        // passes over.
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in this order: the pipe's write end must become standard
        // output before the original descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<std::string> args{VELTRANE_SIM_PROGRAM};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must be complete before the pointers are
        // taken and must outlive the spawn call.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The program is named by its path, since posix_spawn does not search PATH. After a failed
        // spawn the pid is unspecified, hence the reset.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its copy of the write end. While it stayed open, reading would
        // not report the end of output when the child exits, and waitForExit would run into its
        // time-out.
        close(fds[1]);
        m_out = fds[0];
    }
    // Ends a program that a failed assertion left running, and reaps it so that no zombie remains.
    ~SimProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first line of its output, without the line end; empty on time-out or end.
    std::string firstLine() {
        std::string line;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        for (;;) {
            pollfd pfd{m_out, POLLIN, 0};
            if (poll(&pfd, 1, msLeft(deadline)) <= 0) return {};
            char c = 0;
            // One byte at a time, so nothing after the line end is taken out of the pipe.
            if (read(m_out, &c, 1) != 1) return {};
            if (c == '\n') return line;
            line.push_back(c);
        }
    }

    // Waits for the program to end (its output closes) and gives its exit status; -1 when it
    // is still running at the time-out.
    int waitForExit() {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        for (;;) {
            pollfd pfd{m_out, POLLIN, 0};
            // The process is left running with its pid kept, so the destructor still ends it.
            if (poll(&pfd, 1, msLeft(deadline)) <= 0) return -1;
            char buffer[256];
            // Output is read and thrown away, which also keeps the program from blocking on a full
            // pipe before it can exit.
            if (read(m_out, buffer, sizeof buffer) <= 0) break;  // end of output
        }
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) return -1;
        // Already reaped: the system may give the number to another process, which the destructor
        // must not kill.
        m_pid = -1;
        // Death by a signal is told apart as the shell does it: SIGTERM, 15, gives 143. The tests
        // that expect 0 after terminate() thus require the program to catch the signal and exit
        // normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int terminate() {
        if (m_pid > 0) kill(m_pid, SIGTERM);
        return waitForExit();
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// A serial client as any program would write it: raw 38400 8N2 through termios.
class SerialClient {
public:
    explicit SerialClient(const std::string& device) {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps open() from waiting for a carrier.
        m_fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) return;
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Without raw mode the terminal layer could echo bytes, translate line ends or hold input
        // back until a line is complete, and binary frames would not survive. It also sets eight
        // data bits and no parity; the second stop bit is added below.
        cfmakeraw(&tio);
        tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
        cfsetispeed(&tio, B38400);
        cfsetospeed(&tio, B38400);
        tcsetattr(m_fd, TCSANOW, &tio);
        // Drops whatever was queued on the line before this client set it up.
        tcflush(m_fd, TCIOFLUSH);
    }
    ~SerialClient() {
        if (m_fd >= 0) close(m_fd);
    }
    SerialClient(const SerialClient&) = delete;
    SerialClient& operator=(const SerialClient&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Sends the request and collects the reply until `expected` bytes have come, the line
    // hangs up or the time is out.
    Bytes exchange(const char* requestHex, std::size_t expected) {
        if (!send(requestHex)) return {};
        return receive(expected, kTimeoutMs);
    }

    bool send(const char* requestHex) {
        const Bytes request = fromHex(requestHex);
        return write(m_fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    }

    // Collects bytes until `expected` have come, the line hangs up or timeoutMs has passed.
    // arrivedAt, if given, gets for each byte when it had come.
    Bytes receive(std::size_t expected, int timeoutMs,
                  std::vector<std::chrono::steady_clock::time_point>* arrivedAt = nullptr) {
        Bytes reply;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (reply.size() < expected) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, msLeft(deadline)) <= 0) break;
            if ((pfd.revents & POLLIN) == 0) {
                m_hungUp = (pfd.revents & POLLHUP) != 0;
                break;
            }
            std::uint8_t buffer[512];
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                m_hungUp = true;
                break;
            }
            reply.insert(reply.end(), buffer, buffer + got);
            if (arrivedAt) arrivedAt->resize(reply.size(), std::chrono::steady_clock::now());
        }
        return reply;
    }

    // Waits for the line to hang up.
    bool hangsUp() {
        if (m_hungUp) return true;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        for (;;) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, msLeft(deadline)) <= 0) return false;
            if ((pfd.revents & POLLHUP) != 0) return true;
            std::uint8_t buffer[64];
            // Reading leftover bytes lets the next poll() wait again instead of returning at once
            // for the same input.
            if (read(m_fd, buffer, sizeof buffer) <= 0) return true;
        }
    }

private:
    int m_fd = -1;
    // Set by exchange() when it meets the hang-up, so that hangsUp() can answer without polling
    // again.
    bool m_hungUp = false;
};

// The process id keeps test runs going on at the same time apart, the name keeps the tests of one
// run apart.
std::string scratchPath(const char* name) {
    return ::testing::TempDir() + "veltrane_sim_" + std::to_string(getpid()) + "_" + name;
}

TEST(SimProgram, AnswersAPlainSerialClientByteForByte) {
    SimProcess sim({});
    const std::string device = sim.firstLine();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the prefix.
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0U) << device;
    SerialClient client(device);
    ASSERT_TRUE(client.isOpen());

    EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 03 E8 E4 B4");
    // A write is answered with its own frame. The read that follows shows that the value, 00 10,
    // reached register 0x20.
    EXPECT_EQ(toHex(client.exchange("01 06 00 20 00 10 89 CC", 8)), "01 06 00 20 00 10 89 CC");
    EXPECT_EQ(toHex(client.exchange("01 03 00 20 00 01 85 C0", 8)), "01 03 00 02 00 10 E5 C6");
    EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimProgram, LinkPointsAtTheDeviceUntilTheProgramEnds) {
    const std::string linkPath = scratchPath("link");
    // A run that was broken off may have left the path behind.
    unlink(linkPath.c_str());
    SimProcess sim({"--link", linkPath});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    char target[256] = {};
    // readlink() adds no terminating zero; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink(linkPath.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), device);

    SerialClient client(linkPath);
    ASSERT_TRUE(client.isOpen());
    EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 03 E8 E4 B4");

    EXPECT_EQ(sim.terminate(), 0);
    struct stat st {};
    // lstat() looks at the link itself. stat() would also fail on a link left behind whose device
    // is gone, and the test would pass wrongly.
    EXPECT_NE(lstat(linkPath.c_str(), &st), 0) << "the link is removed on exit";
}

TEST(SimProgram, StateFileBringsCommittedValuesBackAfterARestart) {
    const std::string state = scratchPath("eeprom");
    unlink(state.c_str());
    {
        // The blocks end one program before the next starts on the same file. The first sets
        // register 0 to 05 DC, 1500, then writes 1 to register 0x0C; the second must read 1500
        // where a fresh drive gives 1000.
        SimProcess sim({"--state", state});
        SerialClient client(sim.firstLine());
        ASSERT_TRUE(client.isOpen());
        EXPECT_EQ(toHex(client.exchange("01 06 00 00 05 DC 8B 03", 8)), "01 06 00 00 05 DC 8B 03");
        EXPECT_EQ(toHex(client.exchange("01 06 00 0C 00 01 88 09", 8)), "01 06 00 0C 00 01 88 09");
        EXPECT_EQ(sim.terminate(), 0);
    }
    {
        SimProcess sim({"--state", state});
        SerialClient client(sim.firstLine());
        ASSERT_TRUE(client.isOpen());
        EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 05 DC E6 C3");
        EXPECT_EQ(sim.terminate(), 0);
    }
    unlink(state.c_str());
}

TEST(SimProgram, FaultOptionsSpoilReplies) {
    SimProcess sim({"--fault", "corrupt-crc", "--times", "1"});
    SerialClient client(sim.firstLine());
    ASSERT_TRUE(client.isOpen());
    // The spoiled reply has its two CRC bytes swapped, B4 E4 for E4 B4. The limit of one leaves
    // the second reply whole.
    EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 03 E8 B4 E4");
    EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 03 E8 E4 B4");
    EXPECT_EQ(sim.terminate(), 0);
}

// Late beyond the tool's two reply windows, once, some or always: four reads written back to
// back are answered in the order asked, the first late one holding up the answers after it;
// a fifth read afterwards is late only while `--times` lasts. Real time: each reply can come
// no earlier than the drive sends it, so the bounds below are lower bounds, except that an
// unspoiled reply must come before a delay of more than a second has passed.
struct LateOnThePty {
    int delayMs;
    int times;
};

class SimProgramLate : public ::testing::TestWithParam<LateOnThePty> {};

TEST_P(SimProgramLate, RepliesComeInTheOrderAskedAndLate) {
    const LateOnThePty row = GetParam();
    SimProcess sim({"--fault", "late-reply", "--delay-ms", std::to_string(row.delayMs), "--times",
                    std::to_string(row.times)});
    SerialClient client(sim.firstLine());
    ASSERT_TRUE(client.isOpen());
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    };

    const auto sent = Clock::now();
    for (const char* request : {"01 03 00 00 00 01 84 0A", "01 03 00 01 00 01 D5 CA",
                                "01 03 00 1F 00 01 B5 CC", "01 03 00 20 00 01 85 C0"}) {
        ASSERT_TRUE(client.send(request));
    }
    std::vector<Clock::time_point> arrivedAt;
    const Bytes replies = client.receive(32, row.delayMs + kTimeoutMs, &arrivedAt);
    EXPECT_EQ(toHex(replies),
              "01 03 00 02 03 E8 E4 B4 01 03 00 02 00 C8 E5 9C "
              "01 03 00 02 04 00 E6 CA 01 03 00 02 00 01 25 CA");
    ASSERT_EQ(arrivedAt.size(), 32U);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_GE(msSince(sent, arrivedAt[8 * k]), row.delayMs)
            << "reply " << k << ": late, or held up by the late one before it";
    }

    const bool fifthLate = row.times < 0 || row.times >= 5;
    const auto fifthSent = Clock::now();
    ASSERT_TRUE(client.send("01 03 00 4E 00 01 E4 1D"));
    std::vector<Clock::time_point> fifthAt;
    EXPECT_EQ(toHex(client.receive(8, row.delayMs + kTimeoutMs, &fifthAt)),
              "01 03 00 02 00 32 65 DF");
    ASSERT_EQ(fifthAt.size(), 8U);
    if (fifthLate) {
        EXPECT_GE(msSince(fifthSent, fifthAt.front()), row.delayMs);
    } else {
        EXPECT_LT(msSince(fifthSent, fifthAt.front()), row.delayMs) << "--times is used up";
    }
    EXPECT_EQ(sim.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BeyondTwoWindows, SimProgramLate,
                         ::testing::Values(LateOnThePty{1250, 1}, LateOnThePty{1800, 3},
                                           LateOnThePty{2500, -1}, LateOnThePty{5000, 3}),
                         [](const auto& info) {
                             const int times = info.param.times;
                             return std::to_string(info.param.delayMs) + "ms_" +
                                    (times < 0 ? std::string("Always")
                                               : std::to_string(times) + "Times");
                         });

// A write acknowledged three times, 30 ms from the start of one copy to the next, once: the
// three copies are the same frame, the last no earlier than 60 ms after the request, and the
// requests after it get one answer each.
TEST(SimProgram, DuplicateSendsTheSameFrameAgainAtItsGap) {
    SimProcess sim({"--fault", "duplicate", "--delay-ms", "30", "--copies", "3", "--times", "1"});
    SerialClient client(sim.firstLine());
    ASSERT_TRUE(client.isOpen());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.send("01 06 00 20 00 10 89 CC"));
    std::vector<std::chrono::steady_clock::time_point> arrivedAt;
    EXPECT_EQ(toHex(client.receive(24, kTimeoutMs, &arrivedAt)),
              "01 06 00 20 00 10 89 CC 01 06 00 20 00 10 89 CC 01 06 00 20 00 10 89 CC");
    ASSERT_EQ(arrivedAt.size(), 24U);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(arrivedAt[16] - sent).count(),
              60);
    EXPECT_EQ(toHex(client.exchange("01 03 00 20 00 01 85 C0", 8)), "01 03 00 02 00 10 E5 C6");
    EXPECT_EQ(toHex(client.exchange("01 03 00 00 00 01 84 0A", 8)), "01 03 00 02 03 E8 E4 B4")
        << "no copy of the answer before";
    EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimProgram, VanishingLineHangsUpInTheMiddleOfAReply) {
    SimProcess sim({"--fault", "vanish"});
    SerialClient client(sim.firstLine());
    ASSERT_TRUE(client.isOpen());
    // Half the reply goes out before the line goes; a hang-up drops whatever the client had
    // not read yet, as a pulled adapter does.
    const std::string got = toHex(client.exchange("01 03 00 00 00 01 84 0A", 8));
    // Accepts any beginning of the four bytes, even none: "01 03" is compared with the first five
    // characters. A fifth byte makes the text longer than the expected one and fails.
    EXPECT_EQ(std::string("01 03 00 02").substr(0, got.size()), got);
    EXPECT_TRUE(client.hangsUp());
    // No signal is sent here: the program ends by itself once its line has vanished.
    EXPECT_EQ(sim.waitForExit(), 0);
}

TEST(SimProgram, RefusesAnUnknownFault) {
    SimProcess sim({"--fault", "gremlins"});
    EXPECT_EQ(sim.firstLine(), "");
    // An empty first line could also mean a time-out; the exit status shows that the program did
    // end, and with an error.
    EXPECT_EQ(sim.waitForExit(), 2);
}

}  // namespace
}  // namespace veltrane::sim
