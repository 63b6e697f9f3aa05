#include "ui/main/parameter_commands.h"

#include <algorithm>
#include <exception>

#include "link/codec.h"
#include "link/translation.h"
#include "parameters/parameter_ranges.h"
#include "parameters/parameter_transfer.h"
#include "parameters/register_map.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::main {

using ui::Message;
using ui::MessageButtons;
using ui::MessageIcon;
using namespace parameters;

ParameterCommands::ParameterCommands(UiContext context, ui::BusyPointer& busy)
    : m_state(context.state),
      m_link(context.link),
      m_messages(context.messages),
      m_lamp(context.lamp),
      m_busy(busy) {}

// --- Reading --------------------------------------------------------------------------------

bool ParameterCommands::ReadAllParameters() {
    return readAll() == link::TxResult::Done;
}

link::TxResult ParameterCommands::readAll() {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    std::array<std::uint16_t, kParameterCount> words{};
    const SetStep step = ReadParameterSet(m_link, m_state.DriveParameters, &words);
    const int read =
        step.result == link::TxResult::Done ? kParameterCount : std::max(0, step.index);
    for (int i = 0; i < kParameterCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        m_lastRead[index] = i < read ? std::optional<std::uint16_t>(words[index]) : std::nullopt;
        // An entry the read did not reach keeps what it was known as.
        if (i < read) {
            m_state.ParametersKnown[index] = true;
            m_state.DriveConfirmed[index] = words[index];
        }
    }
    if (step.result == link::TxResult::GaveUp) {
        // Entries before the failing one keep their new values, it and the rest their old
        // ones.
        showComError();
        m_link.state().CommFault = true;
        m_lamp.show(kLampIdle);
    }
    return step.result;
}

bool ParameterCommands::ReadDriveSetting() {
    link::TxResult outcome = link::TxResult::GaveUp;
    {
        ui::BusyScope busy(m_busy);
        outcome = readAll();
    }
    finish(outcome,
           {link::translated("ui_main", "Read drive setting OK!"),
            link::translated("ui_main", "Prompt"), MessageButtons::Ok, MessageIcon::Information},
           link::translated("ui_main", "Read drive setting"));
    return outcome == link::TxResult::Done;
}

// --- Writing --------------------------------------------------------------------------------

bool ParameterCommands::SaveParametersToDrive() {
    auto& messages = m_messages;
    if (!m_link.port().isOpen()) {
        messages.show({toolkitText(kConfigureComFirst), toolkitText(kComError)});
        return false;
    }
    // Entries never read would go to the drive as whatever the program holds (zeros after
    // the start) and be committed as the drive's set.
    if (const QStringList unknown = UnknownParameterNames(m_state); !unknown.isEmpty()) {
        messages.show({DownloadRefusedUnknown(unknown), link::translated("ui_main", "Prompt!"),
                       MessageButtons::Ok, MessageIcon::Warning});
        return false;
    }
    // The set as it is now: windows may change entries while the writes wait.
    const std::array<float, kParameterCount> values = m_state.DriveParameters;
    // A value the frame cannot carry would leave the drive with half a set: check them all
    // before the first write.
    if (const std::optional<int> bad = FirstUnsendableEntry(values)) {
        const int i = *bad;
        messages.show(
            {link::translated("ui_main",
                              "Download refused: \"%1\" = %2 cannot be sent to register "
                              "%3, which takes 0 to 65535. Nothing was written.")
                 .arg(ParameterCaption(i), QString::number(static_cast<double>(values[i]), 'g', 7))
                 .arg(StoredRegister(i)),
             link::translated("ui_main", "Prompt!"), MessageButtons::Ok, MessageIcon::Warning});
        return false;
    }

    // Values outside the tool's ranges (a loaded file may hold them) go only when asked for;
    // one the drive already holds is not new to it.
    const auto driveHolds = [this, &values](int i) {
        const std::optional<std::uint16_t>& held =
            m_state.DriveConfirmed[static_cast<std::size_t>(i)];
        return held && EncodeStoredValue(i, values[static_cast<std::size_t>(i)]) == held;
    };
    if (const QStringList outside = OutOfRangeEntries(values, driveHolds); !outside.isEmpty()) {
        const ui::MessageAnswer answer = messages.show(
            {toolkitText(kOutOfRangeQuestion).arg(outside.join(QStringLiteral(", "))),
             link::translated("ui_main", "Prompt!"), MessageButtons::YesNo, MessageIcon::Warning});
        if (answer != ui::MessageAnswer::Yes) return false;
    }

    link::TxResult outcome = link::TxResult::Done;
    int stoppedAt = -1;
    {
        link::DriveLink::Sequence sequence(m_link);
        ui::BusyScope busy(m_busy);
        link::Progress::Scope progress(m_link.progress());
        // The set goes whole or not at all into the EEPROM: the writes stop at the first
        // register the drive did not take, and only a set the drive took all of is
        // committed.
        const link::DriveLink::QuietGiveUp quiet(m_link);
        WriteSetOptions options;
        options.stopAtFirstFailure = true;
        const WriteSetOutcome written = WriteParameterSet(m_link, values, options);
        outcome = written.result;
        if (outcome == link::TxResult::Done) {
            outcome = CommitEeprom(m_link);
        } else if (outcome == link::TxResult::GaveUp) {
            stoppedAt = written.failedIndex;
        }
    }
    if (stoppedAt >= 0) {
        m_link.state().CommFault = true;
        showSetWriteStopped(m_link, m_messages, link::translated("ui_main", "Save To Drive"),
                            link::translated("ui_main", "Prompt!"), stoppedAt);
        return false;
    }
    finish(outcome,
           {link::translated("ui_main", "Download successfully!"),
            link::translated("ui_main", "Prompt!")},
           link::translated("ui_main", "Download"));
    return outcome == link::TxResult::Done;
}

bool ParameterCommands::RestoreFactorySettings() {
    const ui::MessageAnswer answer =
        m_messages.show({link::translated("ui_main", "Are you sure to continue?"),
                         QStringLiteral("Veltrane"), MessageButtons::YesNo});
    if (answer != ui::MessageAnswer::Yes) return false;

    link::TxResult outcome = link::TxResult::Done;
    {
        link::DriveLink::Sequence sequence(m_link);
        ui::BusyScope busy(m_busy);
        link::Progress::Scope progress(m_link.progress());
        const std::array<float, kParameterCount> defaults = FactoryDefaults();
        outcome = writeFactoryDefaults(defaults);
        if (outcome != link::TxResult::Refused && !m_link.portLost()) {
            const link::TxResult committed = commitFactoryEeprom();
            if (committed != link::TxResult::Done) outcome = committed;
        }
    }
    // DriveParameters still holds the set from before: windows show the factory values
    // only once the set is read again.
    finish(outcome,
           {link::translated("ui_main", "Restore factory setting successfully."),
            QStringLiteral("Veltrane"), MessageButtons::Ok, MessageIcon::Information},
           link::translated("ui_main", "Restore factory setting"));
    return outcome == link::TxResult::Done;
}

bool ParameterCommands::WriteFactoryDefaults(const std::array<float, kParameterCount>& defaults) {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    return writeFactoryDefaults(defaults) == link::TxResult::Done;
}

link::TxResult ParameterCommands::writeFactoryDefaults(
    const std::array<float, kParameterCount>& defaults) {
    try {
        WriteSetOptions options;
        options.pauseAfterLast = false;           // the commit follows at once
        options.progressSteps = kParameterCount;  // the commit is shown by name
        return WriteParameterSet(m_link, defaults, options).result;
    } catch (const std::exception& error) {
        showWriteDataError(QString::fromLocal8Bit(error.what()));
        return link::TxResult::GaveUp;
    }
}

bool ParameterCommands::CommitFactoryEeprom() {
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progress(m_link.progress());
    return commitFactoryEeprom() == link::TxResult::Done;
}

link::TxResult ParameterCommands::commitFactoryEeprom() {
    try {
        const link::TxResult committed = CommitFactoryEepromStep(m_link);
        if (committed == link::TxResult::GaveUp) {
            // This loop leaves the status lamp alone.
            showComError();
            m_link.state().CommFault = true;
        }
        return committed;
    } catch (const std::exception& error) {
        showWriteDataError(QString::fromLocal8Bit(error.what()));
    }
    return link::TxResult::GaveUp;
}

bool ParameterCommands::WriteEeprom() {
    link::TxResult outcome = link::TxResult::Done;
    {
        link::DriveLink::Sequence sequence(m_link);
        link::Progress::Scope progress(m_link.progress());
        outcome = (CommitEeprom(m_link));
    }
    finish(outcome,
           {link::translated("ui_main", "Write EEprom OK!"), link::translated("ui_main", "Prompt")},
           link::translated("ui_main", "Write EEPROM"));
    return outcome == link::TxResult::Done;
}

// --- Messages -------------------------------------------------------------------------------

void ParameterCommands::finish(link::TxResult outcome, const ui::Message& success,
                               const QString& failedCommand) {
    if (outcome == link::TxResult::Done) {
        m_messages.show(success);
        return;
    }
    // A line that went away is told once, by whoever watches the port.
    if (outcome == link::TxResult::GaveUp && m_link.portLost()) return;
    const QString text =
        toolkitText(outcome == link::TxResult::Refused ? kCommandFailedBusy : kCommandFailedSilent);
    m_messages.show(
        {text.arg(failedCommand), success.title, MessageButtons::Ok, MessageIcon::Warning});
}

void ParameterCommands::showComError() {
    showCheckConnection(m_link, m_messages);
}

void ParameterCommands::showWriteDataError(const QString& description) {
    m_messages.show({description, link::translated("ui_main", "Write data error"),
                     MessageButtons::Ok, MessageIcon::Warning});
}

}  // namespace veltrane::ui::main
