/*
 * Ties one command to the drive: it sets up the line and the link, listens while the command runs,
 * and turns a transaction that gave up into one error line and an exit code. The link reports
 * acknowledged writes to the journal, which later supplies the count for the EEPROM warning, and
 * its progress goes to the output. Both listeners are members of the session, so they are attached
 * once everything is built and detached before anything is destroyed.
 */
#include "cli/cli_session.h"

#include "link/translation.h"

#include "link/port_settings.h"
#include "parameters/parameter_names.h"

namespace veltrane::cli {

// Members are built in the order the class declares them, not as listed here. The link comes last
// because it uses the state and the listener, and so it is also destroyed first.
Session::Session(CliPlatform& platform, link::SerialPort& port, CliOutput& output,
                 const QString& device)
    : m_platform(platform),
      m_output(output),
      m_port(port),
      m_device(device),
      m_progress(output),
      m_link(m_state.link, port, platform.host(), m_listener) {
    // The connection dialog's line, as it always opens it.
    m_state.link.BaudKilo = link::kDriveBaudKilo;
    m_state.link.PortSettings = link::driveLineSettings();
    parameters::BuildParameterNames(m_state);
    m_link.progress().setListener(&m_progress);
    // A write reply is a copy of the request: until a read has shown whether the line repeats
    // our requests, a copy alone could be the line's echo of a request the drive never heard.
    m_link.setReadBeforeFirstWrite(true);
    m_link.setWriteListener(&m_journal);
}

Session::~Session() {
    m_link.setWriteListener(nullptr);
    m_link.progress().setListener(nullptr);
    // An empty text erases a progress line still on the terminal, so the shell prompt does not
    // land on it.
    m_output.progress(QString());
}

void Session::warnNotInEeprom(const QString& commitCommand) {
    const std::size_t count = m_journal.notInEeprom().size();
    // The journal has the last word: gains written and then put back may leave nothing to warn
    // about.
    if (count == 0) return;
    // Two sentences, as a language that counts differently words them.
    m_output.warning(count == 1
                         ? link::translated("cli",
                                            "1 parameter is not in the drive's EEPROM (lost at "
                                            "power-off); \"%1\" commits it")
                               .arg(commitCommand)
                         : link::translated("cli",
                                            "%1 parameters are not in the drive's EEPROM (lost at "
                                            "power-off); \"%2\" commits them")
                               .arg(count)
                               .arg(commitCommand));
}

int Session::driveFailure(const QString& what, const QString& outcome) {
    return driveFailure(what, m_link.lastFailure(), outcome);
}

int Session::driveFailure(const QString& what, const std::optional<link::LinkFailure>& failure,
                          const QString& outcome) {
    const QString tail = outcome.isEmpty() ? QString() : QStringLiteral("; ") + outcome;
    // Tested before silence, since a port that went away gives no answer either and would be
    // blamed on the drive. The port's own reason is preferred, with a general text when it has
    // none.
    if (!m_port.isOpen() || (failure && failure->reason == link::FailureReason::PortClosed)) {
        const QString why = m_port.lossReason();
        m_output.error(
            QStringLiteral("%1: %2").arg(what, why.isEmpty() ? link::portWentAwayText() : why) +
            tail);
        return kExitPort;
    }
    QString described = failure ? link::describeFailure(*failure) : QString();
    // A line that has sent answers twice explains a garbled one.
    const link::LinkStats& seen = m_link.stats();
    // For these two reasons the description stands as it is, without the count of copies below.
    const bool told = failure && (failure->reason == link::FailureReason::AnsweredTwice ||
                                  failure->reason == link::FailureReason::UnplacedReply);
    if (!described.isEmpty() && !told && seen.doubledSetAside > 0) {
        described += link::translated("cli", "; the drive has answered twice on this line (%1 copies)")
                         .arg(seen.doubledSetAside);
    }
    // Something came back, so the drive or the line is at fault rather than missing. A silent
    // failure, or none recorded at all, falls through to the "did not answer" line, which names
    // the device.
    if (failure && !failure->silent() && !described.isEmpty()) {
        m_output.error(QStringLiteral("%1: %2").arg(what, described) + tail);
        return kExitCheckFailed;
    }
    QString text = link::translated("cli", "%1: the drive did not answer on %2").arg(what, m_device);
    if (!described.isEmpty()) text += QStringLiteral(" (%1)").arg(described);
    m_output.error(text + tail);
    return kExitSilent;
}

bool Session::lastFailureWasRead() {
    const std::optional<link::LinkFailure>& failure = m_link.lastFailure();
    // The second byte of a request is compared with the read function; a request too short to have
    // one counts as no read.
    return failure && failure->request.size() > 1 && failure->request[1] == link::kReadRegisters;
}

}  // namespace veltrane::cli
