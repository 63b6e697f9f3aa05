/*
 * Runs the real programs a device-server test needs as child processes and reports what they did.
 * A simulated drive prints the path of its pseudo-terminal, that path goes into a ser2net
 * connection, and the command-line program is then run against the port that connection returned.
 * Connections are gathered as text and written out once at start, so they have to be added before
 * it. Failures come back as an empty device, a reason string or an unchanged exit code, which the
 * tests check themselves.
 */
#include "device_server/ser2net_rig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>

#include "support/loopback_server.h"

namespace veltrane::testing {

namespace {

// Settings made for the tests must not reach the program under test. keys() returns a list of its
// own, so removing from env inside the loop is fine.
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    return env;
}

// Asks first and kills after kStartMs. A process that is not running is left alone, so a
// destructor may follow an explicit stop.
void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(kStartMs)) {
        process.kill();
        process.waitForFinished(kStartMs);
    }
}

// The TCP ports that listen on 127.0.0.1, from the kernel's table.
QList<quint16> listeningPorts() {
    QList<quint16> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    // An unreadable table counts as nothing listening.
    if (!table.open(QIODevice::ReadOnly)) return ports;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified() strips the padding, which keeps the state at index 3; the heading line has
        // "st" there and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st ...": 0100007F:0FA1 ... 0A (listen)
        if (fields.size() < 4 || fields[3] != "0A") continue;
        const QList<QByteArray> local = fields[1].split(':');
        if (local.size() != 2 || local[0] != "0100007F") continue;
        // The port is in hexadecimal: 0FA1 gives 4001.
        ports << static_cast<quint16>(local[1].toUInt(nullptr, 16));
    }
    return ports;
}

}  // namespace

// On failure the device stays empty, which is what callers test before using the drive.
SimOnPty::SimOnPty(const QStringList& options) {
    m_process.start(QStringLiteral(VELTRANE_SIM_PROGRAM), QStringList{"--log"} + options);
    if (!m_process.waitForStarted(kStartMs)) return;
    // Output may arrive in pieces, so wait for a whole line.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartMs)) return;
    }
    m_device = QString::fromUtf8(m_process.readLine()).trimmed();
}

SimOnPty::~SimOnPty() {
    stopProcess(m_process);
}

// Stopping first makes the log complete. The text accumulates in m_log, so a second call returns
// it again.
QString SimOnPty::stopAndLog() {
    stopProcess(m_process);
    m_log += m_process.readAllStandardError();
    return QString::fromUtf8(m_log);
}

Ser2net::Ser2net() {
    // start() quotes readAll() in its reason, and that would otherwise lack standard error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

Ser2net::~Ser2net() {
    stop();
}

quint16 Ser2net::add(const QString& accepter, const QString& device, const QString& lineSettings,
                     const QStringList& extraOptions) {
    const quint16 port = freeLoopbackPort();
    m_config +=
        QStringLiteral(
            "connection: &c%1\n"
            "  accepter: %2,127.0.0.1,%1\n"
            "  connector: serialdev,%3,%4,local\n"
            "  options:\n"
            "    kickolduser: true\n"
            "    mdns: false\n")
            .arg(port)
            .arg(accepter == QLatin1String("tcp") ? accepter : accepter + QStringLiteral(",tcp"),
                 device, lineSettings);
    // The block above ends inside "options:", so these lines must follow directly, at the same
    // indent.
    for (const QString& option : extraOptions) m_config += QStringLiteral("    %1\n").arg(option);
    m_ports << port;
    return port;
}

bool Ser2net::start() {
    const QString configFile = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_config.toUtf8()) < 0) {
        m_why = QStringLiteral("cannot write %1").arg(configFile);
        return false;
    }
    // Flushes the buffered text before ser2net reads the file.
    file.close();
    // -n: in the foreground, where the test can stop it; -u: no UUCP lock files, the
    // pseudo-terminal is the test's own.
    m_process.start(QStringLiteral("ser2net"),
                    {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), configFile,
                     QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_process.waitForStarted(kStartMs)) {
        m_why = QStringLiteral("ser2net does not start (%1); scripts/setup.sh installs it")
                    .arg(m_process.errorString());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // A started process may not be listening yet. Looking in the kernel's table makes no
    // connection that ser2net would take for a client.
    for (;;) {
        const QList<quint16> listening = listeningPorts();
        bool all = true;
        for (const quint16 port : m_ports) all = all && listening.contains(port);
        if (all) return true;
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > kStartMs) {
            m_why = QStringLiteral("ser2net did not listen on its ports: %1")
                        .arg(QString::fromUtf8(m_process.readAll()));
            return false;
        }
        // Bounded: it returns as soon as ser2net says anything, and after 20 ms otherwise.
        m_process.waitForReadyRead(20);
    }
}

void Ser2net::stop() {
    stopProcess(m_process);
}

bool cliIsWindows() {
    return !qEnvironmentVariableIsEmpty("VELTRANE_TEST_CLI");
}

qint64 startAllowanceMs() {
    return cliIsWindows() ? 3000 : 0;
}

// exitCode keeps its initial value if the program does not start, times out or crashes. elapsedMs
// includes the program's start.
ProgramRun runCli(const QStringList& arguments, int timeoutMs) {
    QProcess cli;
    QProcessEnvironment env = cleanEnvironment();
    QStringList command{QStringLiteral(VELTRANE_CLI_PROGRAM)};
    if (cliIsWindows()) {
        // The variable may hold a launcher and its arguments before the program; the test's
        // arguments go after them.
        command = QProcess::splitCommand(qEnvironmentVariable("VELTRANE_TEST_CLI"));
        // Wine's own notes on standard error are not the program's.
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    }
    cli.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    cli.start(command.front(), command.mid(1) + arguments);
    ProgramRun run;
    if (!cli.waitForStarted(kStartMs)) return run;
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        cli.waitForFinished(kStartMs);
    } else if (cli.exitStatus() == QProcess::NormalExit) {
        run.exitCode = cli.exitCode();
    }
    run.elapsedMs = timer.elapsed();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    if (cliIsWindows()) {
        run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Wine's crypt32 prints GnuTLS's own errors there (gnutls_perror), not the program.
        static const QRegularExpression wineNote(QStringLiteral("^GnuTLS error: [^\n]*\n"),
                                                 QRegularExpression::MultilineOption);
        run.err.remove(wineNote);
    }
    return run;
}

// runCli copies this process's environment, so the folder applies to runs made while this object
// lives.
KeptPortsFolder::KeptPortsFolder() : m_before(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

KeptPortsFolder::~KeptPortsFolder() {
    // Null means the variable was unset, so it is removed again, not left empty.
    if (m_before.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", m_before);
    }
}

QString KeptPortsFolder::add(const link::KeptPort& port) {
    // The settings object is destroyed on return, which writes pending changes to the file for the
    // next program to read.
    QSettings settings(m_dir.filePath(QStringLiteral("Veltrane/Veltrane.conf")),
                       QSettings::IniFormat);
    return link::KeptPorts(settings).add(port);
}

}  // namespace veltrane::testing
