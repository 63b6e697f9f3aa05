#pragma once

namespace veltrane::ui::main {

// Switches the main window's seven drive commands; the connection dialog calls it as the
// port opens and closes.
class DriveCommandSwitch {
public:
    virtual ~DriveCommandSwitch() = default;
    virtual void setDriveCommandsEnabled(bool enabled) = 0;
};

}  // namespace veltrane::ui::main
