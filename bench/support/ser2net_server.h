// ser2net (Debian's package) as a child process on 127.0.0.1, for the benchmarks over a serial
// device server: one connection per add(), each on a free port, in a configuration file of
// its own.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

namespace veltrane::bench {

class Ser2netServer {
public:
    ~Ser2netServer() { stop(); }

    // accepter: "tcp" (raw) or "telnet(rfc2217)"; line: the settings ser2net opens device
    // with ("38400n82"). Returns the port.
    quint16 add(const QString& accepter, const QString& device, const QString& line) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        m_config += QStringLiteral(
                        "connection: &c%1\n  accepter: %2,127.0.0.1,%1\n"
                        "  connector: serialdev,%3,%4,local\n"
                        "  options:\n    kickolduser: true\n    mdns: false\n")
                        .arg(port)
                        .arg(accepter == QLatin1String("tcp") ? accepter
                                                              : accepter + QStringLiteral(",tcp"),
                             device, line);
        m_ports << port;
        return port;
    }

    // Starts ser2net and waits (at most 10 s) until a connection to each port succeeds.
    bool start() {
        const QString file = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return false;
        out.write(m_config.toUtf8());
        out.close();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("ser2net"),
                        {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), file,
                         QStringLiteral("-P"), m_dir.filePath(QStringLiteral("pid"))});
        if (!m_process.waitForStarted(5000)) return false;
        QElapsedTimer timer;
        timer.start();
        for (const quint16 port : m_ports) {
            for (;;) {
                QFile table(QStringLiteral("/proc/net/tcp"));
                if (table.open(QIODevice::ReadOnly) &&
                    table.readAll().contains(QStringLiteral(":%1 00000000:0000 0A")
                                                 .arg(port, 4, 16, QLatin1Char('0'))
                                                 .toUpper()
                                                 .toLatin1())) {
                    break;
                }
                if (timer.elapsed() > 10'000 || m_process.state() == QProcess::NotRunning) {
                    return false;
                }
                m_process.waitForFinished(20);  // a bounded pause that ends if ser2net does
            }
        }
        return true;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QString m_config;
    QList<quint16> m_ports;
    QProcess m_process;
};

}  // namespace veltrane::bench
