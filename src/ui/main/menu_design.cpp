/*
 * Holds the menu bar as constant tables: one array of rows for each menu, joined in menu-bar order
 * by kMenus, whose spans point into those arrays. menuDesign hands out the tables and menuItem
 * searches the same ones, so both describe an entry alike. The drive commands stand twice, as a
 * flag in their rows and as a plain list for driveCommands, and the two have to be changed
 * together.
 */
#include "ui/main/menu_design.h"

#include <algorithm>

namespace veltrane::ui::main {

namespace {

using E = MenuEntry;

// The three flags of a row are visible, enabled and driveCommand, in that order.
constexpr std::array<MenuItemDesign, 3> kFileMenu{{
    {E::OpenFile, "OpenFile", "Open", true, true, false},
    {E::saveas, "saveas", "Save as", true, true, false},
    {E::exit, "exit", "Exit", true, true, false},
}};

constexpr std::array<MenuItemDesign, 2> kViewMenu{{
    {E::ErrorLog, "ErrorLog", "Error Log", true, true, true},
    {E::DriveInformation, "DriveInformation", "Drive Information", true, true, false},
}};

// "Read Drive Setting", "Write EEPROM" and "Config Drive" are never shown; the first follows
// the port like the other drive commands, the other two stay disabled.
constexpr std::array<MenuItemDesign, 9> kDriveMenu{{
    {E::ConnectToDerive, "ConnectToDerive", "Connect To Drive", true, true, false},
    {E::I_test, "I_test", "Current Loop Tuning", true, true, true},
    {E::P_test, "P_test", "Property", true, true, true},
    {E::ZeroPointDebug, "ZeroPointDebug", "Offset", true, true, true},
    {E::ReadDriveSetting, "ReadDriveSetting", "Read Drive Setting", false, true, true},
    {E::SaveToDrive, "SaveToDrive", "Save To Drive", true, true, true},
    {E::WriteEEPROM, "WriteEEPROM", "Write EEPROM", false, false, false},
    {E::RestoreFactorySetting, "RestoreFactorySetting", "Restore Factory Setting", true, true,
     true},
    {E::ConfigDrive, "ConfigDrive", "Config Drive", false, false, false},
}};

// The size check below takes contactUs as the last MenuEntry: 3 + 2 + 9 + 1 rows against 14 + 1. A
// new entry therefore goes before it in the enum and gets a row of its own.
constexpr std::array<MenuItemDesign, 1> kHelpMenu{{
    {E::contactUs, "contactUs", "About", true, true, false},
}};

// One row for every MenuEntry.
static_assert(kFileMenu.size() + kViewMenu.size() + kDriveMenu.size() + kHelpMenu.size() ==
              static_cast<std::size_t>(MenuEntry::contactUs) + 1);

const std::array<MenuDesign, 4> kMenus{{
    {"operation", "File", kFileMenu},
    {"View", "View", kViewMenu},
    {"MyDrive", "Drive", kDriveMenu},
    {"MyHelp", "Help", kHelpMenu},
}};

// The entries whose rows set driveCommand: one from kViewMenu, six from kDriveMenu.
constexpr std::array<MenuEntry, 7> kDriveCommands{
    E::ErrorLog, E::ReadDriveSetting, E::SaveToDrive,    E::RestoreFactorySetting,
    E::I_test,   E::P_test,           E::ZeroPointDebug,
};

}  // namespace

std::span<const MenuDesign> menuDesign() {
    return kMenus;
}

const MenuItemDesign& menuItem(MenuEntry entry) {
    for (const MenuDesign& menu : kMenus) {
        const auto found = std::find_if(menu.entries.begin(), menu.entries.end(),
                                        [entry](const auto& item) { return item.entry == entry; });
        // The reference points into a static table, so it stays valid after the call.
        if (found != menu.entries.end()) return *found;
    }
    // Not reached: the table has a row for every entry (checked above).
    return kHelpMenu[0];
}

std::span<const MenuEntry> driveCommands() {
    return kDriveCommands;
}

}  // namespace veltrane::ui::main
