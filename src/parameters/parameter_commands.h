#pragma once

#include "link/drive_link.h"
#include "link/services.h"
#include "parameters/app_state.h"

namespace veltrane::parameters {

// Fills ParameterNames with the sixteen names of the register map.
void BuildParameterNames(AppState& state);

// The whole-set commands of the main window. Each reports to the user itself and returns
// whether every transaction succeeded.
class ParameterCommands {
public:
    // busy is the hourglass over the main window.
    ParameterCommands(AppState& state, link::DriveLink& link, link::BusyPointer& busy);

    // Reads the sixteen registers into DriveParameters; silent on success, one
    // "Please check connection and restart!" on failure (later entries keep their values).
    bool ReadAllParameters();
    // The hidden "Read Drive Setting" command.
    bool ReadDriveSetting();
    // "Save To Drive": the sixteen values, then the EEPROM commit.
    bool SaveParametersToDrive();
    // "Restore Factory Setting": asks first, writes FactoryDefaults, commits.
    bool RestoreFactorySettings();
    // The hidden "Write EEPROM" command.
    bool WriteEeprom();

private:
    AppState& m_state;
    link::DriveLink& m_link;
    link::BusyPointer& m_busy;
};

}  // namespace veltrane::parameters
