#pragma once

#include <memory>

#include "cli/cli_platform.h"
#include "link/qt_wait_host.h"

namespace veltrane::cli {

// The machine's own clock, serial ports, standard input and stop signals, for the
// veltrane-cli program.
class SystemPlatform final : public CliPlatform {
public:
    SystemPlatform();
    ~SystemPlatform() override;

    link::WaitHost& host() override { return m_host; }
    OpenedPort openPort(const QString& portArgument, bool demo,
                                const link::TlsSettings& tls) override;
    std::vector<link::NumberedPort> numberedPorts() override;
    QString deviceForNumber(int number) override;
    std::vector<link::KeptPort> keptPorts() override;
    QStringList keptPortWarnings() override;
    bool mayOpen(const QString& device) override;
    bool deviceExists(const QString& device) override;
    bool interrupted() override;
    void setAtOnceStopWarning(const QString& warning) override;
    QByteArray readStandardInput(qint64 most) override;

    // From here on Ctrl+C, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break, a closed
    // console, log-off and shut-down) set interrupted() instead of ending the program (step,
    // tune and watch stop at their next safe point).
    static void catchStopSignals();
    // The command has ended with exitCode: on Windows, a closed console or an end of session
    // held back for it now ends the program with that code.
    static void commandEnded(int exitCode);
    // A write to a closed pipe fails (and is reported) instead of ending the program.
    static void ignoreBrokenPipe();

private:
    link::QtWaitHost m_host;
    std::unique_ptr<link::SerialPort> m_port;
};

}  // namespace veltrane::cli
