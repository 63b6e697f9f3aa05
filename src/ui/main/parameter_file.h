#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

#include "parameters/app_state.h"
#include "parameters/parameter_file_format.h"
#include "ui/toolkit/file_dialogs.h"
#include "ui/toolkit/services.h"

namespace veltrane::ui::main {

using parameters::AppState;

// "Open" and "Save as" of the File menu. Neither talks to the drive; both work with the
// port open or closed. Cancel in a dialog ends the command without a message.

// Reads and checks all sixteen lines, then takes every name and value at once; a bad file
// changes nothing and the message says which line is wrong. A loaded set counts as known
// whole (AppState::ParametersKnown).
void LoadParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages);
// Refuses a set with an empty name before the dialog; writes through a temporary file that
// replaces the chosen one only when complete, and says so when that fails. It writes the set
// as the program holds it, entries never read included.
void SaveParameterFile(AppState& state, FileDialogs& dialogs, ui::MessageService& messages);

}  // namespace veltrane::ui::main
