/*
 * Holds the main window's menus as constant tables and answers lookups on them. Each menu's rows
 * stand in an array of their own, and one table joins the four arrays with their headings. Callers
 * get views or references into these tables, never copies to free, and nothing here changes at run
 * time. A separate list names the entries that depend on the drive link.
 */
#include "ui/main/menu_design.h"

#include <algorithm>

#include <QtGlobal>

namespace veltrane::ui::main {

namespace {

using E = MenuEntry;

// QT_TRANSLATE_NOOP only marks a caption for extraction under the context "ui_main" and leaves the
// source text in the table, so the caption must still be translated when shown. The closing letter
// is unique within its menu; another menu may reuse it, as Drive does with 'o' and 's'.
constexpr std::array<MenuItemDesign, 3> kFileMenu{{
    {E::OpenFile, "OpenFile", QT_TRANSLATE_NOOP("ui_main", "Open"), true, true, false, 'o'},
    {E::saveas, "saveas", QT_TRANSLATE_NOOP("ui_main", "Save as"), true, true, false, 's'},
    {E::exit, "exit", QT_TRANSLATE_NOOP("ui_main", "Exit"), true, true, false, 'x'},
}};

constexpr std::array<MenuItemDesign, 2> kViewMenu{{
    {E::ErrorLog, "ErrorLog", QT_TRANSLATE_NOOP("ui_main", "Error Log"), true, true, true, 'e'},
    {E::DriveInformation, "DriveInformation", QT_TRANSLATE_NOOP("ui_main", "Drive Information"),
     true, true, false, 'd'},
}};

// "Read Drive Setting", "Write EEPROM" and "Config Drive" are never shown; the first follows
// the port like the other drive commands, the other two stay disabled.
constexpr std::array<MenuItemDesign, 9> kDriveMenu{{
    {E::ConnectToDerive, "ConnectToDerive", QT_TRANSLATE_NOOP("ui_main", "Connect To Drive"), true,
     true, false, 'c'},
    {E::I_test, "I_test", QT_TRANSLATE_NOOP("ui_main", "Current Loop Tuning"), true, true, true,
     'l'},
    {E::P_test, "P_test", QT_TRANSLATE_NOOP("ui_main", "Property"), true, true, true, 'p'},
    {E::ZeroPointDebug, "ZeroPointDebug", QT_TRANSLATE_NOOP("ui_main", "Offset"), true, true, true,
     'o'},
    {E::ReadDriveSetting, "ReadDriveSetting", QT_TRANSLATE_NOOP("ui_main", "Read Drive Setting"),
     false, true, true, 'r'},
    {E::SaveToDrive, "SaveToDrive", QT_TRANSLATE_NOOP("ui_main", "Save To Drive"), true, true, true,
     's'},
    {E::WriteEEPROM, "WriteEEPROM", QT_TRANSLATE_NOOP("ui_main", "Write EEPROM"), false, false,
     false, 'w'},
    {E::RestoreFactorySetting, "RestoreFactorySetting",
     QT_TRANSLATE_NOOP("ui_main", "Restore Factory Setting"), true, true, true, 'f'},
    {E::ConfigDrive, "ConfigDrive", QT_TRANSLATE_NOOP("ui_main", "Config Drive"), false, false,
     false, 'g'},
}};

// The row count check below takes contactUs as the last enumerator: 3 + 2 + 9 + 1 = 15 rows, so
// its value must be 14.
constexpr std::array<MenuItemDesign, 1> kHelpMenu{{
    {E::contactUs, "contactUs", QT_TRANSLATE_NOOP("ui_main", "About"), true, true, false, 'a'},
}};

// One row for every MenuEntry.
static_assert(kFileMenu.size() + kViewMenu.size() + kDriveMenu.size() + kHelpMenu.size() ==
              static_cast<std::size_t>(MenuEntry::contactUs) + 1);

const std::array<MenuDesign, 4> kMenus{{
    {"operation", QT_TRANSLATE_NOOP("ui_main", "File"), 'f', kFileMenu},
    {"View", QT_TRANSLATE_NOOP("ui_main", "View"), 'v', kViewMenu},
    {"MyDrive", QT_TRANSLATE_NOOP("ui_main", "Drive"), 'd', kDriveMenu},
    {"MyHelp", QT_TRANSLATE_NOOP("ui_main", "Help"), 'h', kHelpMenu},
}};

// These are exactly the seven rows whose third flag is true. No compile-time check ties the two
// together, so change both at once.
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
        // SaveToDrive, for example, matches nothing in File or View and is found as the sixth row
        // of Drive.
        const auto found = std::find_if(menu.entries.begin(), menu.entries.end(),
                                        [entry](const auto& item) { return item.entry == entry; });
        if (found != menu.entries.end()) return *found;
    }
    // Not reached: the table has a row for every entry (checked above).
    return kHelpMenu[0];
}

std::span<const MenuEntry> driveCommands() {
    return kDriveCommands;
}

}  // namespace veltrane::ui::main
