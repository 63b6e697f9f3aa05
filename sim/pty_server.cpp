#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "sim/far_side_line.h"
#include "sim/line_timing.h"

namespace veltrane::sim {

namespace {

std::uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Raw bytes both ways, 38400 8N2 as the drive's line (a pseudo-terminal ignores the rate).
bool makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// What the far side set on the device side of the line (the termios of the pseudo-terminal,
// which a client's tcsetattr changes).
FarSideLine farSideLine(int fd) {
    termios tio{};
    FarSideLine line;
    if (fd < 0 || tcgetattr(fd, &tio) != 0) return line;
    static const std::pair<speed_t, int> rates[] = {
        {B0, 0},         {B300, 300},       {B1200, 1200},    {B2400, 2400},
        {B4800, 4800},   {B9600, 9600},     {B19200, 19200},  {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    line.baud = -1;
    const speed_t speed = cfgetospeed(&tio);
    for (const auto& [code, baud] : rates) {
        if (code == speed) line.baud = baud;
    }
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            line.dataBits = 5;
            break;
        case CS6:
            line.dataBits = 6;
            break;
        case CS7:
            line.dataBits = 7;
            break;
        default:
            line.dataBits = 8;
            break;
    }
    // Linux keeps a pseudo-terminal at CS8 without PARENB whatever a client asks, so data
    // bits and even parity do not show there; PARODD, the rate and CSTOPB are kept as set.
    if ((tio.c_cflag & PARODD) != 0) {
        line.parity = FarSideLine::Parity::Odd;
    } else if ((tio.c_cflag & PARENB) != 0) {
        line.parity = FarSideLine::Parity::Even;
    }
    line.stopBits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line;
}

}  // namespace

PtyServer::PtyServer(PtyOptions options) : m_options(std::move(options)) {
    m_model.setFault(m_options.fault);
    // On the pseudo-terminal the drive lives a life of its own: now and then it trips.
    m_model.setRaisesFaults(m_options.trips);
    m_model.setWinding(m_options.winding);
    if (m_options.readings) m_model.setReadingsScript(*m_options.readings);
    for (const auto& [record, value] : m_options.errorRecords)
        m_model.setErrorRecord(record, value);
}

PtyServer::~PtyServer() {
    closeLine();
}

bool PtyServer::open(std::string& error) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = systemError("grantpt/unlockpt");
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        error = systemError("ptsname_r");
        return false;
    }
    m_devicePath = name;
    // Reply bytes are written at their deadlines; a client that does not read must not make
    // the drive block, so the bytes are lost as on a real line.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Holding the device side open keeps the line up while no client has it open.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        error = systemError(name);
        return false;
    }
    if (!makeRaw(m_master) || !makeRaw(m_slave)) {
        error = systemError("tcsetattr");
        return false;
    }
    if (!m_options.linkPath.empty()) {
        struct stat st {};
        if (lstat(m_options.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = m_options.linkPath + " exists and is not a symbolic link";
                return false;
            }
            unlink(m_options.linkPath.c_str());
        }
        if (symlink(name, m_options.linkPath.c_str()) != 0) {
            error = systemError(m_options.linkPath.c_str());
            return false;
        }
        m_linked = true;
    }
    loadState();
    // Wake-ups as close to the byte deadlines as the kernel can make them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_startNs = monotonicNs();
    return true;
}

std::uint64_t PtyServer::nowUs() const {
    return (monotonicNs() - m_startNs) / 1000;
}

int PtyServer::run(const volatile std::sig_atomic_t& stop) {
    sigset_t waking;
    sigprocmask(SIG_BLOCK, nullptr, &waking);
    sigdelset(&waking, SIGINT);
    sigdelset(&waking, SIGTERM);

    while (stop == 0) {
        sendDue();
        if (m_vanishing && nowUs() >= m_vanishAtUs) {
            vanish();
            return 0;
        }
        std::uint64_t wakeUs = UINT64_MAX;
        if (!m_pending.empty()) wakeUs = m_pending.front().atUs;
        if (m_vanishing) wakeUs = std::min(wakeUs, m_vanishAtUs);
        // A flood goes out as fast as the line takes it: woken when there is room.
        const bool flooding = m_floodLeft > 0 && nowUs() >= m_floodAtUs;
        if (m_floodLeft > 0 && !flooding) wakeUs = std::min(wakeUs, m_floodAtUs);
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (wakeUs != UINT64_MAX) {
            const std::uint64_t now = nowUs();
            const std::uint64_t leftUs = wakeUs > now ? wakeUs - now : 0;
            timeout.tv_sec = static_cast<time_t>(leftUs / 1'000'000);
            timeout.tv_nsec = static_cast<long>(leftUs % 1'000'000) * 1000;
            timeoutPtr = &timeout;
        }
        pollfd pfd{m_master, static_cast<short>(POLLIN | (flooding ? POLLOUT : 0)), 0};
        const int ready = ppoll(&pfd, 1, timeoutPtr, &waking);
        if (ready < 0) {
            if (errno == EINTR) continue;
            std::perror("veltrane-sim: ppoll");
            return 1;
        }
        if (ready > 0 && (pfd.revents & POLLIN) != 0) receive(nowUs());
        if (ready > 0 && (pfd.revents & POLLOUT) != 0) sendFlood();
    }
    closeLine();
    return 0;
}

void PtyServer::receive(std::uint64_t now) {
    std::uint8_t buffer[256];
    const ssize_t got = read(m_master, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
        if (m_options.echo.on) {
            putEcho(m_pending, now, echoedByte(m_options.echo, m_echoedBytes++, buffer[i]));
        }
        auto frame = m_framer.push(buffer[i], now);
        if (!frame) continue;
        if (m_options.log) logFrame("tool -> drive", frame->bytes, now);
        if (m_vanishing) continue;  // the line is going; nothing more is answered
        schedule(m_model.handleRequest(frame->bytes, now), now);
        if (m_model.eepromCommits() != m_savedCommits) {
            m_savedCommits = m_model.eepromCommits();
            saveState();
        }
    }
}

void PtyServer::schedule(const ReplyPlan& plan, std::uint64_t requestEndUs) {
    if (plan.floodBytes > 0) {
        if (m_floodLeft == 0) m_floodAtUs = requestEndUs + DriveModel::kReactionUs;
        m_floodLeft += plan.floodBytes;
        if (m_options.log) {
            std::fprintf(stderr, "drive -> tool: a flood of %llu bytes\n",
                         static_cast<unsigned long long>(plan.floodBytes));
        }
    }
    const std::size_t already = m_pending.size();
    ScheduledReply scheduled =
        scheduleReply(plan, requestEndUs, kDriveBaud, m_transmitterFreeUs, m_pending);
    garbleForFarSide(already);
    holdForAdapterLatency(already);
    if (scheduled.vanishAtUs) {
        m_vanishing = true;
        m_vanishAtUs = *scheduled.vanishAtUs;
    }
    if (!m_options.log) return;
    // Each copy of a reply is logged as a frame of its own.
    for (std::size_t f = 0; f < scheduled.frameStarts.size(); ++f) {
        const std::size_t to = f + 1 < scheduled.frameStarts.size() ? scheduled.frameStarts[f + 1]
                                                                    : scheduled.bytes.size();
        const auto first =
            scheduled.bytes.begin() + static_cast<std::ptrdiff_t>(scheduled.frameStarts[f]);
        logFrame("drive -> tool",
                 link::Bytes(first, scheduled.bytes.begin() + static_cast<std::ptrdiff_t>(to)),
                 scheduled.byteTimesUs[to - 1]);
    }
}

void PtyServer::holdForAdapterLatency(std::size_t from) {
    // The adapter's timer runs all the time: a byte goes to the tool at the first tick of it
    // at or after the byte has arrived, so a short reply comes up to latencyMs late.
    if (m_options.latencyMs == 0) return;
    const std::uint64_t periodUs = std::uint64_t{m_options.latencyMs} * 1000;
    for (std::size_t i = from; i < m_pending.size(); ++i) {
        m_pending[i].atUs = (m_pending[i].atUs + periodUs - 1) / periodUs * periodUs;
    }
}

void PtyServer::garbleForFarSide(std::size_t from) {
    // A far side set up otherwise than the drive's line receives the reply garbled.
    const FarSideLine line = farSideLine(m_slave);
    const std::string seen = describeLine(line);
    if (seen != m_farSideSeen) {
        m_farSideSeen = seen;
        if (line != kDriveLine) {
            std::fprintf(stderr,
                         "veltrane-sim: the far side set %s on the line, not %s: "
                         "replies arrive garbled\n",
                         seen.c_str(), describeLine(kDriveLine).c_str());
        }
    }
    if (line == kDriveLine || from >= m_pending.size()) return;
    link::Bytes sent;
    for (std::size_t i = from; i < m_pending.size(); ++i) sent.push_back(m_pending[i].byte);
    const link::Bytes received = asReceivedBy(sent, line);
    std::vector<LineByte> garbled;
    for (std::size_t i = 0; i < received.size(); ++i) {
        LineByte byte = m_pending[std::min(from + i, m_pending.size() - 1)];
        byte.byte = received[i];
        garbled.push_back(byte);
    }
    m_pending.resize(from);
    m_pending.insert(m_pending.end(), garbled.begin(), garbled.end());
}

void PtyServer::sendDue() {
    const std::uint64_t now = nowUs();
    auto due = m_pending.begin();
    for (; due != m_pending.end() && due->atUs <= now; ++due) {
        // EAGAIN: nobody reads and the buffer is full; the byte is lost as on a real line.
        [[maybe_unused]] const ssize_t written = ::write(m_master, &due->byte, 1);
    }
    m_pending.erase(m_pending.begin(), due);
}

void PtyServer::sendFlood() {
    std::uint8_t chunk[4096];
    while (m_floodLeft > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m_floodLeft, sizeof chunk));
        for (std::size_t i = 0; i < n; ++i) chunk[i] = floodByte(m_floodSent + i);
        const ssize_t written = ::write(m_master, chunk, n);
        if (written <= 0) return;  // the line is full: again when there is room
        m_floodSent += static_cast<std::uint64_t>(written);
        m_floodLeft -= static_cast<std::uint64_t>(written);
    }
}

void PtyServer::vanish() {
    std::fprintf(stderr, "veltrane-sim: the line vanished (fault \"vanish\")\n");
    closeLine();
}

void PtyServer::closeLine() {
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
    m_slave = -1;
    m_master = -1;
    if (m_linked) unlink(m_options.linkPath.c_str());
    m_linked = false;
}

void PtyServer::logFrame(const char* direction, const link::Bytes& bytes,
                         std::uint64_t atUs) const {
    // The time is when the frame's last byte is on the line (for a reply, ahead of now).
    std::fprintf(
        stderr, "[%6llu.%06llu] %s: %s\n", static_cast<unsigned long long>(atUs / 1'000'000),
        static_cast<unsigned long long>(atUs % 1'000'000), direction, link::toHex(bytes).c_str());
}

void PtyServer::loadState() {
    if (m_options.stateFile.empty()) return;
    std::ifstream in(m_options.stateFile);
    if (!in) return;  // first run: the drive comes with factory values
    std::map<std::uint16_t, std::uint16_t> image;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const long number = std::strtol(line.substr(0, eq).c_str(), nullptr, 10);
        const long value = std::strtol(line.substr(eq + 1).c_str(), nullptr, 10);
        if (number < 0 || number > 65535 || value < 0 || value > 65535) continue;
        image[static_cast<std::uint16_t>(number)] = static_cast<std::uint16_t>(value);
    }
    m_model.loadEeprom(image);
    m_model.restart();
}

void PtyServer::saveState() const {
    if (m_options.stateFile.empty()) return;
    std::ostringstream text;
    text << "# QZ318-RL simulated drive EEPROM: register=value\n";
    for (const auto& [number, value] : m_model.eepromImage())
        text << number << '=' << value << '\n';
    const std::string temporary = m_options.stateFile + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text.str();
        if (!out) return;
    }
    std::rename(temporary.c_str(), m_options.stateFile.c_str());
}

}  // namespace veltrane::sim
