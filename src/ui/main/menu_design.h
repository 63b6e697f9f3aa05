#pragma once

#include <array>
#include <span>
#include <string_view>

namespace veltrane::ui::main {

// The main window's menu entries, by their names in the window design.
enum class MenuEntry {
    OpenFile,
    saveas,
    exit,
    ErrorLog,
    DriveInformation,
    ConnectToDerive,  // "Connect to Drive", which opens the connection dialog Form2
    I_test,
    P_test,
    ZeroPointDebug,
    ReadDriveSetting,
    SaveToDrive,
    WriteEEPROM,
    RestoreFactorySetting,
    ConfigDrive,
    contactUs,
};

// One entry as the window design has it. The main window's load then disables the drive
// commands; the connection dialog enables them while the port is open.
struct MenuItemDesign {
    MenuEntry entry;
    std::string_view name;
    std::string_view caption;
    bool visible;
    bool enabled;       // in the design, before the load
    bool driveCommand;  // follows the port: disabled while it is closed
};

struct MenuDesign {
    std::string_view name;
    std::string_view caption;
    std::span<const MenuItemDesign> entries;
};

// The menus in menu-bar order, each with its entries in order.
std::span<const MenuDesign> menuDesign();
// The entry's design; every MenuEntry has one.
const MenuItemDesign& menuItem(MenuEntry entry);
// "Error Log", "Read Drive Setting", "Save To Drive", "Restore Factory Setting",
// "Current Loop Tuning", "Property" and "Offset".
std::span<const MenuEntry> driveCommands();

}  // namespace veltrane::ui::main
