// Cold start and memory of the veltrane program, measured from outside as a user meets them.
//
//  cold start  from the spawn of the process to the first expose of the main window
//              (VELTRANE_STARTUP_PROBE=1 makes the program print "veltrane: shown" then and
//              quit), offscreen; the process's peak resident memory at that point.
//  connected   VELTRANE_AUTOCONNECT=1 against veltrane-sim on a pseudo-terminal: the whole
//              run (start, open COM1, read the sixteen parameters, shut down) and its peak
//              resident memory.
//
// Usage: veltrane_app_bench [--runs N] [--connected-runs N]
// Every wait is a poll() with a time-out.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    long maxRssKb = 0;
    bool ok = false;
};

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// A child with its standard output on a pipe and the environment extended by extra.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnv) {
    Child child;
    int fds[2];
    if (pipe(fds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "VELTRANE_", 9) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            envStore.emplace_back(*e);
    }
    envStore.emplace_back("QT_QPA_PLATFORM=offscreen");
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    return child;
}

// Reads the child's output until a line equal to marker (true) or end or deadline (false).
bool waitForLine(int fd, const std::string& marker, Clock::time_point deadline,
                 std::string* first) {
    std::string line;
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, msLeft(deadline)) <= 0) return false;
        char c = 0;
        if (read(fd, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (first) {
            *first = line;
            return true;
        }
        if (line == marker) return true;
        line.clear();
    }
}

// Reads the child's output to its end (the child has exited) within the deadline; a child
// still running then is killed. Returns whether it ended by itself, with its usage.
bool reap(const Child& child, Clock::time_point deadline, rusage& usage, int& status) {
    bool ended = false;
    for (;;) {
        pollfd pfd{child.out, POLLIN, 0};
        if (poll(&pfd, 1, msLeft(deadline)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
    }
    if (!ended) kill(child.pid, SIGKILL);
    wait4(child.pid, &status, 0, &usage);
    return ended;
}

Sample coldStart(const std::string& app) {
    Sample sample;
    const auto start = Clock::now();
    Child child = spawn(app, {}, {"VELTRANE_STARTUP_PROBE=1"});
    if (child.pid < 0) return sample;
    const bool shown =
        waitForLine(child.out, "veltrane: shown", start + std::chrono::seconds(30), nullptr);
    const auto at = Clock::now();
    rusage usage{};
    int status = 0;
    const bool ended = reap(child, Clock::now() + std::chrono::seconds(10), usage, status);
    close(child.out);
    sample.ms = std::chrono::duration<double, std::milli>(at - start).count();
    sample.maxRssKb = usage.ru_maxrss;
    sample.ok = shown && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

Sample connected(const std::string& app, const std::string& sim) {
    Sample sample;
    Child drive = spawn(sim, {}, {});
    if (drive.pid < 0) return sample;
    std::string device;
    const bool named = waitForLine(drive.out, {}, Clock::now() + std::chrono::seconds(10), &device);
    if (named) {
        const auto start = Clock::now();
        Child child = spawn(app, {}, {"VELTRANE_AUTOCONNECT=1", "VELTRANE_COM1=" + device});
        if (child.pid >= 0) {
            rusage usage{};
            int status = 0;
            const bool ended = reap(child, start + std::chrono::seconds(60), usage, status);
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            sample.maxRssKb = usage.ru_maxrss;
            sample.ok = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            close(child.out);
        }
    }
    kill(drive.pid, SIGTERM);
    rusage usage{};
    int status = 0;
    reap(drive, Clock::now() + std::chrono::seconds(5), usage, status);
    close(drive.out);
    return sample;
}

void report(const char* what, std::vector<Sample> samples) {
    std::vector<Sample> good;
    for (const auto& s : samples) {
        if (s.ok) good.push_back(s);
    }
    std::printf("%s: %zu of %zu runs good\n", what, good.size(), samples.size());
    if (good.empty()) return;
    std::sort(good.begin(), good.end(),
              [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    long rssMin = good[0].maxRssKb, rssMax = good[0].maxRssKb;
    for (const auto& s : good) {
        rssMin = std::min(rssMin, s.maxRssKb);
        rssMax = std::max(rssMax, s.maxRssKb);
    }
    std::printf("  time      min %8.1f ms   median %8.1f ms   max %8.1f ms\n", good.front().ms,
                good[good.size() / 2].ms, good.back().ms);
    std::printf("  peak RSS  min %8.1f MiB  max %8.1f MiB\n", rssMin / 1024.0, rssMax / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    int connectedRuns = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--connected-runs") == 0)
            connectedRuns = std::max(0, std::atoi(argv[i + 1]));
    }
    const std::string app = VELTRANE_APP_PATH;
    const std::string sim = VELTRANE_SIM_PATH;
    std::printf("veltrane: %s (offscreen)\n", app.c_str());

    // The first start fills the system's file cache; it is run and not counted.
    coldStart(app);
    std::vector<Sample> starts;
    for (int i = 0; i < runs; ++i) starts.push_back(coldStart(app));
    report("cold start to main window shown", starts);

    std::vector<Sample> reads;
    for (int i = 0; i < connectedRuns; ++i) reads.push_back(connected(app, sim));
    if (connectedRuns > 0) report("start, connect, read the set, shut down (veltrane-sim)", reads);
    return 0;
}
