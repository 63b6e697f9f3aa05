#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "link/kept_ports.h"
#include "parameters/app_state.h"

namespace veltrane::ui::main {

// Switches the main window's seven drive commands; the connection dialog calls it as the
// port opens and closes.
class DriveCommandSwitch {
public:
    virtual ~DriveCommandSwitch() = default;
    virtual void setDriveCommandsEnabled(bool enabled) = 0;
    // The open port is about to close: with changes not in the EEPROM the user is asked
    // whether to commit them first. False when the port is to stay open.
    virtual bool mayCloseThePort() { return true; }
    // How the messages name a port number (link::portTitle): a kept port by its name and
    // address where the main window knows the kept ports.
    virtual QString portTitle(int number) const { return link::portTitle(number, {}); }
    // The port opened and the parameter set was read: read holds the register words the
    // read took (empty where it stopped).
    virtual void connectedAndRead(
        const std::array<std::optional<std::uint16_t>, parameters::kParameterCount>& read) {
        static_cast<void>(read);
    }
};

}  // namespace veltrane::ui::main
