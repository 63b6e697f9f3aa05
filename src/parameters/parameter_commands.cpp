/*
 * Moves the whole parameter set between DriveParameters and the drive, one register per
 * transaction, and has the drive commit it to EEPROM. The inner steps report an Outcome that keeps
 * a refused start apart from a drive that gave up, and the public commands reduce it to a bool.
 * Commands started by the user end in finish(), which shows one closing message after the Sequence
 * and the busy pointer have been let go. Only reading changes DriveParameters; the writing
 * commands leave it as it is.
 */
#include "parameters/parameter_commands.h"

#include <exception>

#include "link/codec.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

using link::Message;
using link::MessageButtons;
using link::MessageIcon;

constexpr std::uint8_t kDevice = link::kDeviceAddress;
constexpr int kReadAttempts = 12;
// Used by commitFactoryEeprom() alone; the other commits go through writeChecked(), which passes
// no count.
constexpr int kCommitAttempts = 12;
// The drive needs a moment between two writes of a whole set.
constexpr std::int32_t kPauseBetweenWritesMs = 50;
// The factory commit: the drive stores the set in EEPROM before it answers, so the reply
// is looked for a second later and the next step waits another half second.
constexpr std::uint32_t kCommitReplyDelayMs = 1000;
constexpr std::uint32_t kCommitSettleMs = 500;

// Title shared by the closed-port message and showComError().
const QString kComError = QStringLiteral("Com Error!");

// What the status bar and the command line show while a whole-set command runs.
const QString kReadingParameters = QStringLiteral("Reading parameters");
const QString kWriting = QStringLiteral("Writing");
const QString kCommitting = QStringLiteral("Committing to EEPROM");
// A save writes the sixteen values and then the commit; the commit is shown by name.
constexpr int kSaveWrites = kParameterCount + 1;

// The register map's name without its trailing blank: "User Set Current Value".
QString registerName(int index) {
    // The size is passed along with the pointer because a string_view need not end in a null
    // character.
    const std::string_view name = kStoredParameters.at(index).name;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).trimmed();
}

}  // namespace

// Copies the names untrimmed, trailing blank included; registerName() is the one that trims, for
// use inside a message.
void BuildParameterNames(AppState& state) {
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string_view name = kStoredParameters[i].name;
        state.ParameterNames[i] =
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
}

ParameterCommands::ParameterCommands(AppState& state, link::DriveLink& link,
                                     link::BusyPointer& busy)
    : m_state(state), m_link(link), m_busy(busy) {}

// --- Reading --------------------------------------------------------------------------------

bool ParameterCommands::ReadAllParameters() {
    // Refused and Failed both become false here. ReadDriveSetting() calls readAll() itself because
    // its closing message tells the two apart.
    return readAll() == Outcome::Done;
}

ParameterCommands::Outcome ParameterCommands::readAll() {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    for (int i = 0; i < kParameterCount; ++i) {
        m_link.progress().report(kReadingParameters, i + 1, kParameterCount);
        // One register per read, and its reply is taken from the link's state before the next read
        // can replace it.
        switch (m_link.read(StoredRegister(i), 1.0F, kReadAttempts)) {
            case link::TxResult::Done:
                // Taken unsigned from the reply: 0xFFFF is 65535, never -1.
                m_state.DriveParameters[i] =
                    StoredValueFromRegister(i, link::replyWord(m_link.state()));
                // Leaves only the switch; the loop goes on with the next register.
                break;
            case link::TxResult::GaveUp:
                // Entries before this one keep their new values, this one and the rest
                // their old ones.
                showComError();
                // Set only on a give-up. A refused read returns without a message and leaves
                // CommFault and the lamp alone, since the drive was never asked.
                m_link.state().CommFault = true;
                m_link.lamp().show(link::kLampIdle);
                return Outcome::Failed;
            case link::TxResult::Refused:
                return Outcome::Refused;
        }
    }
    return Outcome::Done;
}

bool ParameterCommands::ReadDriveSetting() {
    Outcome outcome = Outcome::Failed;
    {
        // The block takes the busy pointer away before finish() opens its message.
        link::BusyScope busy(m_busy);
        outcome = readAll();
    }
    // After a give-up the user sees two messages: the one readAll() showed for the register, then
    // this one naming the command.
    finish(outcome,
           {QStringLiteral("Read drive setting OK!"), QStringLiteral("Prompt"), MessageButtons::Ok,
            MessageIcon::Information},
           QStringLiteral("Read drive setting"));
    return outcome == Outcome::Done;
}

// --- Writing --------------------------------------------------------------------------------

ParameterCommands::Outcome ParameterCommands::writeChecked(float reg, float value) {
    // Translates the link's result without showing anything itself. GaveUp leaves the switch and
    // becomes the Failed at the end.
    switch (m_link.WriteRegisterChecked(kDevice, reg, value)) {
        case link::TxResult::Done:
            return Outcome::Done;
        case link::TxResult::Refused:
            return Outcome::Refused;
        case link::TxResult::GaveUp:
            break;
    }
    return Outcome::Failed;
}

bool ParameterCommands::SaveParametersToDrive() {
    auto& messages = m_link.messages();
    // Checked before the Sequence is opened, so a closed port costs one message and no register is
    // tried.
    if (!m_link.port().isOpen()) {
        messages.show({QStringLiteral("Please configure COM first!"), kComError});
        return false;
    }
    // The set as it is now: windows may change entries while the writes wait.
    const std::array<float, kParameterCount> values = m_state.DriveParameters;
    // A value the frame cannot carry would leave the drive with half a set: check them all
    // before the first write.
    for (int i = 0; i < kParameterCount; ++i) {
        // The first entry that cannot be encoded ends the save and is the one named; a second bad
        // entry shows up only on the next try.
        if (EncodeStoredValue(i, values[i])) continue;
        messages.show({QStringLiteral("Download refused: \"%1\" = %2 cannot be sent to register "
                                      "%3, which takes 0 to 65535. Nothing was written.")
                           .arg(registerName(i),
                                QString::number(static_cast<double>(values[i]), 'g', 7))
                           .arg(StoredRegister(i)),
                       QStringLiteral("Prompt!"), MessageButtons::Ok, MessageIcon::Warning});
        return false;
    }

    Outcome outcome = Outcome::Done;
    {
        link::DriveLink::Sequence sequence(m_link);
        link::BusyScope busy(m_busy);
        link::Progress::Scope progress(m_link.progress());
        // A register that gives up has shown its own message; the rest of the set still goes.
        for (int i = 0; i < kParameterCount && outcome != Outcome::Refused; ++i) {
            m_link.progress().report(kWriting, i + 1, kSaveWrites);
            const Outcome written =
                writeChecked(StoredRegister(i), StoredValueToRegister(i, values[i]));
            // A later Done does not clear an earlier failure: if the third register gives up and
            // the rest answer, outcome is still Failed when finish() reads it.
            if (written != Outcome::Done) outcome = written;
            // The pause also follows the last register, so it separates that write from the commit
            // too: sixteen pauses of 50 ms add 800 ms to a save. A refused write skips it, as the
            // loop is about to end.
            if (written != Outcome::Refused) m_link.WaitMs(kPauseBetweenWritesMs);
        }
        // A refusal has cut the loop short, so the commit is not sent either.
        if (outcome != Outcome::Refused) {
            m_link.progress().report(kCommitting);
            const Outcome committed = writeChecked(reg::kEepromCommit, 1.0F);
            if (committed != Outcome::Done) outcome = committed;
        }
    }
    finish(outcome, {QStringLiteral("Download successfully!"), QStringLiteral("Prompt!")},
           QStringLiteral("Download"));
    return outcome == Outcome::Done;
}

bool ParameterCommands::RestoreFactorySettings() {
    const link::MessageAnswer answer =
        m_link.messages().show({QStringLiteral("Are you sure to continue?"),
                                QStringLiteral("Veltrane"), MessageButtons::YesNo});
    // Any answer but Yes ends the command with nothing sent and no closing message. The busy
    // pointer starts only after the question.
    if (answer != link::MessageAnswer::Yes) return false;

    Outcome outcome = Outcome::Done;
    {
        link::DriveLink::Sequence sequence(m_link);
        link::BusyScope busy(m_busy);
        link::Progress::Scope progress(m_link.progress());
        const std::array<float, kParameterCount> defaults = FactoryDefaults();
        // The private steps are called instead of their public namesakes: the Sequence and
        // progress scope are already held here, and finish() needs the Outcome, which the public
        // ones reduce to a bool.
        outcome = writeFactoryDefaults(defaults);
        if (outcome != Outcome::Refused) {
            const Outcome committed = commitFactoryEeprom();
            if (committed != Outcome::Done) outcome = committed;
        }
    }
    // DriveParameters still holds the set from before: windows show the factory values
    // only once the set is read again.
    finish(outcome,
           {QStringLiteral("Restore factory setting successfully."), QStringLiteral("Veltrane"),
            MessageButtons::Ok, MessageIcon::Information},
           QStringLiteral("Restore factory setting"));
    return outcome == Outcome::Done;
}

// The writing half alone: no question before it, no commit after it and no closing message. The
// caller follows with CommitFactoryEeprom() if the values are to be stored in EEPROM.
bool ParameterCommands::WriteFactoryDefaults(const std::array<float, kParameterCount>& defaults) {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    return writeFactoryDefaults(defaults) == Outcome::Done;
}

ParameterCommands::Outcome ParameterCommands::writeFactoryDefaults(
    const std::array<float, kParameterCount>& defaults) {
    Outcome outcome = Outcome::Done;
    // An exception from the conversion, the link or the wait ends the loop at once. Registers
    // written before it keep their new values.
    try {
        for (int i = 0; i < kParameterCount; ++i) {
            m_link.progress().report(kWriting, i + 1, kParameterCount);
            const Outcome written =
                writeChecked(StoredRegister(i), StoredValueToRegister(i, defaults[i]));
            // A refusal ends the loop and is returned even when an earlier register had failed, so
            // the caller skips the commit. A register that merely gave up is remembered and the
            // next one is still written.
            if (written == Outcome::Refused) return written;
            if (written != Outcome::Done) outcome = written;
            // No pause after the last register: the commit follows at once.
            if (i + 1 < kParameterCount) m_link.WaitMs(kPauseBetweenWritesMs);
        }
    } catch (const std::exception& error) {
        showWriteDataError(QString::fromLocal8Bit(error.what()));
        return Outcome::Failed;
    }
    return outcome;
}

bool ParameterCommands::CommitFactoryEeprom() {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    return commitFactoryEeprom() == Outcome::Done;
}

ParameterCommands::Outcome ParameterCommands::commitFactoryEeprom() {
    // Filled in by hand because writeChecked() takes only a register and a value, with no place
    // for the two delays.
    link::Transaction commit;
    commit.function = link::kWriteRegister;
    commit.reg = reg::kEepromCommit;
    commit.valueOrCount = 1.0F;
    commit.attempts = kCommitAttempts;
    commit.extraPreWaitMs = kCommitReplyDelayMs;
    commit.afterReceiveMs = kCommitSettleMs;
    m_link.progress().report(kCommitting);
    try {
        switch (m_link.run(commit)) {
            case link::TxResult::Done:
                return Outcome::Done;
            case link::TxResult::Refused:
                return Outcome::Refused;
            case link::TxResult::GaveUp:
                // This loop leaves the status lamp alone.
                showComError();
                m_link.state().CommFault = true;
                return Outcome::Failed;
        }
    } catch (const std::exception& error) {
        showWriteDataError(QString::fromLocal8Bit(error.what()));
    }
    // Reached after an exception, whose text has been shown; CommFault stays as it was, unlike
    // after a give-up.
    return Outcome::Failed;
}

// Sends the commit alone, with no parameter written first, so what gets stored is what the drive
// holds and not what DriveParameters holds.
bool ParameterCommands::WriteEeprom() {
    Outcome outcome = Outcome::Done;
    {
        link::DriveLink::Sequence sequence(m_link);
        link::Progress::Scope progress(m_link.progress());
        m_link.progress().report(kCommitting);
        outcome = writeChecked(reg::kEepromCommit, 1.0F);
    }
    finish(outcome, {QStringLiteral("Write EEprom OK!"), QStringLiteral("Prompt")},
           QStringLiteral("Write EEPROM"));
    return outcome == Outcome::Done;
}

// --- Messages -------------------------------------------------------------------------------

void ParameterCommands::finish(Outcome outcome, const link::Message& success,
                               const QString& failedCommand) {
    // A refusal gets its own text because trying again later can help there, while Failed points
    // the user to the connection.
    if (outcome == Outcome::Done) {
        m_link.messages().show(success);
        return;
    }
    const QString text =
        outcome == Outcome::Refused
            ? QStringLiteral(
                  "%1 failed: another command is using the drive. Try again when it "
                  "has finished.")
            : QStringLiteral("%1 failed: the drive did not answer. Check the connection.");
    // The warning borrows the success message's title, so a failed download is headed "Prompt!"
    // just like a successful one.
    m_link.messages().show(
        {text.arg(failedCommand), success.title, MessageButtons::Ok, MessageIcon::Warning});
}

void ParameterCommands::showComError() {
    m_link.messages().show({QStringLiteral("Please check connection and restart!"), kComError});
}

// Shows the exception's own text as the message body, for the factory writes and their commit.
void ParameterCommands::showWriteDataError(const QString& description) {
    m_link.messages().show({description, QStringLiteral("Write data error"), MessageButtons::Ok,
                            MessageIcon::Warning});
}

}  // namespace veltrane::parameters
