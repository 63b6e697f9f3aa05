#include "cli/cli_session.h"

#include "parameters/parameter_commands.h"

namespace veltrane::cli {

namespace {
// The connection dialog always opens the port at 38400 baud: 38400 div 1000.
constexpr std::int16_t kBaudKilo = 38;
}  // namespace

Session::Session(CliPlatform& platform, link::SerialPort& port, CliOutput& output,
                 const QString& device)
    : m_platform(platform),
      m_output(output),
      m_port(port),
      m_device(device),
      m_witness(port, m_state.link),
      m_progress(output),
      m_link(m_state.link, m_witness, platform.host(), m_messages, m_lamp) {
    m_state.link.BaudKilo = kBaudKilo;
    m_state.link.PortSettings = QStringLiteral("38400,n,8,2");
    parameters::BuildParameterNames(m_state);
    m_link.progress().setListener(&m_progress);
}

Session::~Session() {
    m_link.progress().setListener(nullptr);
    m_output.progress(QString());
}

int Session::driveFailure(const QString& what) {
    if (!m_port.isOpen()) {
        const QString why = m_port.lossReason();
        m_output.error(why.isEmpty()
                           ? QStringLiteral("%1: the port went away (adapter unplugged?)").arg(what)
                           : QStringLiteral("%1: %2").arg(what, why));
        return kExitPort;
    }
    const auto failure = m_witness.lastFailure();
    if (failure && !failure->arrived.empty()) {
        m_output.error(QStringLiteral("%1: %2").arg(
            what, DescribeArrival(failure->request, failure->expected, failure->arrived)));
        return kExitCheckFailed;
    }
    m_output.error(QStringLiteral("%1: the drive did not answer on %2").arg(what, m_device));
    return kExitSilent;
}

}  // namespace veltrane::cli
