#include "cli/cli_session.h"

#include "parameters/parameter_commands.h"

namespace veltrane::cli {

namespace {
// The connection dialog always opens the port at 38400 baud: 38400 div 1000.
constexpr std::int16_t kBaudKilo = 38;
}  // namespace

Session::Session(CliPlatform& platform, link::SerialPort& port, CliOutput& output)
    : m_platform(platform),
      m_output(output),
      m_port(port),
      m_progress(output),
      m_link(m_state.link, port, platform.host(), m_messages, m_lamp) {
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
        m_output.error(QStringLiteral("%1: the port went away (adapter unplugged?)").arg(what));
        return kExitPort;
    }
    const QString check = m_messages.firstCheckFailure();
    if (!check.isEmpty()) {
        m_output.error(QStringLiteral("%1: the replies failed their check (%2)").arg(what, check));
        return kExitCheckFailed;
    }
    m_output.error(QStringLiteral("%1: the drive did not answer").arg(what));
    return kExitSilent;
}

}  // namespace veltrane::cli
