#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QStringList>

#include "link/drive_link.h"
#include "parameters/app_state.h"
#include "parameters/parameter_names.h"
#include "ui/toolkit/services.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::main {

using parameters::AppState;
using parameters::kParameterCount;

// The whole-set commands of the main window. Each reports to the user itself and returns
// whether every transaction succeeded. A success message is shown only after a complete
// success; otherwise the command ends with a failure message under the same title.
//
// Each command holds a DriveLink::Sequence while it talks to the drive, so windows see the
// link busy between its transactions. Started from inside another transaction's wait, the
// link refuses the command's requests: nothing is sent and the command reports that the
// drive was busy.
//
// While it runs, each command reports its step to DriveLink::progress() ("Reading parameters
// 5/16", "Writing 7/17", "Committing to EEPROM") and clears the report when it ends.
class ParameterCommands {
public:
    // busy is the hourglass over the main window.
    ParameterCommands(UiContext context, ui::BusyPointer& busy);

    // Reads the sixteen registers into DriveParameters and marks those it read as known;
    // silent on success, one "Please check connection and restart!" on failure (later
    // entries keep their values).
    bool ReadAllParameters();
    // The register words the last whole-set read took, in DriveParameters order; entries it
    // did not reach are empty.
    const std::array<std::optional<std::uint16_t>, kParameterCount>& lastReadRegisters() const {
        return m_lastRead;
    }
    // The hidden "Read Drive Setting" command.
    bool ReadDriveSetting();
    // "Save To Drive": the sixteen values, then the EEPROM commit. A set with an entry not
    // read from the drive or loaded from a file since the port was opened, or a value that
    // cannot be sent to its register, stops the command before anything is written.
    bool SaveParametersToDrive();
    // "Restore Factory Setting": asks first, writes FactoryDefaults, commits. Leaves
    // DriveParameters as it was.
    bool RestoreFactorySettings();
    // The two steps of the restore, without the question, the pointer or the final message.
    bool WriteFactoryDefaults(const std::array<float, kParameterCount>& defaults);
    bool CommitFactoryEeprom();
    // The hidden "Write EEPROM" command.
    bool WriteEeprom();

private:
    link::TxResult readAll();
    link::TxResult writeFactoryDefaults(const std::array<float, kParameterCount>& defaults);
    link::TxResult commitFactoryEeprom();
    // The closing message: success text only after a complete success.
    void finish(link::TxResult outcome, const ui::Message& success, const QString& failedCommand);
    void showComError();
    void showWriteDataError(const QString& description);

    AppState& m_state;
    link::DriveLink& m_link;
    ui::MessageService& m_messages;
    ui::StatusLamp& m_lamp;
    ui::BusyPointer& m_busy;
    std::array<std::optional<std::uint16_t>, kParameterCount> m_lastRead{};
};

}  // namespace veltrane::ui::main
