/*
 * Runs several simulated drives side by side, each in a forked process, with the parent watching
 * over them. The parent starts them one at a time and reads a line from a pipe after each fork, so
 * it knows one drive's device before it starts the next. The paths are printed only if every drive
 * opened. The parent then sleeps until a signal comes, collects ended drives, and on a stop
 * request or a failed start sends SIGTERM to its children.
 */
#include "sim/pty_fleet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrane::sim {

namespace {

// Does nothing, but must exist: SIGCHLD is ignored by default, and an ignored signal would not end
// the sigsuspend in runPtyFleet.
extern "C" void onChild(int) {}

// Drive k's whole life in a forked process: open, tell the parent the device through the
// pipe (an empty line when the pseudo-terminal cannot be made), serve.
[[noreturn]] void serveDrive(PtyOptions options, int k, int reportFd,
                             const volatile std::sig_atomic_t& stop) {
    // A drive outlives no line: it goes when the program that started it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Stays 1 unless the line opened and the parent received its whole path.
    int status = 1;
    {
        // The enclosing block makes the server's destructor run, and so remove the link, before
        // _exit, which runs no destructors.
        PtyServer server(std::move(options));
        std::string error;
        std::string line;
        const bool opened = server.open(error);
        if (opened) {
            line = server.devicePath();
        } else {
            std::fprintf(stderr, "veltrane-sim: drive %d: %s\n", k, error.c_str());
        }
        line += '\n';
        const ssize_t written = ::write(reportFd, line.data(), line.size());
        ::close(reportFd);
        if (opened && written == static_cast<ssize_t>(line.size())) status = server.run(stop);
    }
    std::fflush(stderr);
    ::_exit(status);
}

// Ends at a newline, at end of file or on an error, so a drive that dies before reporting gives
// the same empty text as one that could not open.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (true) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

std::string fleetLinkPath(const std::string& dir, int k) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "qz318-" + std::to_string(k);
}

int runPtyFleet(const PtyFleetOptions& options, const volatile std::sig_atomic_t& stop) {
    // SIGCHLD wakes the wait below; it is let through only there.
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    // Blocked before the first fork, so a drive that ends between waitpid and sigsuspend leaves
    // the signal pending and the wait returns at once.
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    struct sigaction action {};
    action.sa_handler = onChild;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);

    // The folder of the links is made when missing (its parent must exist).
    if (::mkdir(options.linkDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "veltrane-sim: cannot make %s: %s\n", options.linkDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::vector<pid_t> children;
    std::vector<std::string> devices;
    bool allOpen = true;
    for (int k = 1; k <= options.count; ++k) {
        PtyOptions drive = options.drive;
        drive.linkPath = fleetLinkPath(options.linkDir, k);
        // Each drive needs its own file, or they would overwrite one another: "state" becomes
        // "state-1", "state-2" and so on.
        if (!drive.stateFile.empty()) drive.stateFile += "-" + std::to_string(k);
        drive.fault = FaultConfig{};
        for (const auto& [which, fault] : options.faulty) {
            // The search goes on after a match, so the last entry for a drive wins.
            if (which == k) drive.fault = fault;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            std::fprintf(stderr, "veltrane-sim: %s\n", std::strerror(errno));
            allOpen = false;
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            serveDrive(std::move(drive), k, fds[1], stop);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            std::fprintf(stderr, "veltrane-sim: %s\n", std::strerror(errno));
            allOpen = false;
            break;
        }
        children.push_back(pid);
        // Blocks until the drive reports. The parent has closed its own write end, so a dead child
        // shows as end of file instead of a wait without end.
        const std::string device = readLine(fds[0]);
        ::close(fds[0]);
        if (device.empty()) {
            allOpen = false;
            break;
        }
        devices.push_back(device);
    }

    if (allOpen) {
        for (const std::string& device : devices) std::printf("%s\n", device.c_str());
        std::fflush(stdout);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            std::fprintf(stderr, "veltrane-sim: drive %zu at address 1 on %s linked as %s\n", i + 1,
                         devices[i].c_str(),
                         fleetLinkPath(options.linkDir, static_cast<int>(i + 1)).c_str());
        }
    }

    // Wait for the drives; a stop request (or a drive that did not open) ends them all.
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGCHLD);
    bool stopping = false;
    std::size_t running = children.size();
    while (running > 0) {
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(-1, &status, WNOHANG)) > 0) --running;
        // With no child left no SIGCHLD would come, so sleeping here could last forever.
        if (running == 0) break;
        if (!stopping && (stop != 0 || !allOpen)) {
            stopping = true;
            for (const pid_t pid : children) ::kill(pid, SIGTERM);
        }
        sigsuspend(&waiting);
    }
    return allOpen ? 0 : 1;
}

}  // namespace veltrane::sim
