#pragma once

#include <array>
#include <span>
#include <string_view>

#include <QtGlobal>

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
    char accessKey;     // a letter of the caption, unique in its menu (Alt+letter)
};

struct MenuDesign {
    std::string_view name;
    std::string_view caption;
    char accessKey;  // Alt+letter opens the menu
    std::span<const MenuItemDesign> entries;
};

// The menus in menu-bar order, each with its entries in order.
std::span<const MenuDesign> menuDesign();
// The entry's design; every MenuEntry has one.
const MenuItemDesign& menuItem(MenuEntry entry);
// "Error Log", "Read Drive Setting", "Save To Drive", "Restore Factory Setting",
// "Current Loop Tuning", "Property" and "Offset".
std::span<const MenuEntry> driveCommands();

// The entries the program adds to the design's menus, with their access keys; each menu's
// keys, design and added together, are unique.
struct AddedEntry {
    std::string_view name;  // the action's object name
    std::string_view caption;
    char accessKey;
};
inline constexpr AddedEntry kChangesEntry{"Changes", QT_TRANSLATE_NOOP("ui_main", "Changes"), 'c'};
inline constexpr AddedEntry kCompareEntry{"CompareEntry", QT_TRANSLATE_NOOP("ui_main", "Compare"),
                                          'm'};
inline constexpr AddedEntry kRecorderEntry{"RecorderEntry",
                                           QT_TRANSLATE_NOOP("ui_main", "Recorder"), 'r'};
inline constexpr AddedEntry kFastLinkEntry{"FastLink", QT_TRANSLATE_NOOP("ui_main", "Fast Link"),
                                           'k'};
inline constexpr AddedEntry kUserGuideEntry{"UserGuide", QT_TRANSLATE_NOOP("ui_main", "User Guide"),
                                            'u'};

}  // namespace veltrane::ui::main

namespace veltrane::ui::main {

// View, "Language": a submenu with each language under its own name (link::languages()).
inline constexpr AddedEntry kLanguageEntry{"Language", QT_TRANSLATE_NOOP("ui_main", "Language"),
                                           'l'};
// Said in both languages, whichever the window speaks: the choice is the next start's.
inline constexpr const char* kLanguageChangeTitle = "Language / 语言";
inline constexpr const char* kLanguageChangeText =
    "The chosen language applies when Veltrane starts again.\n"
    "重新启动 Veltrane 后使用所选语言。";

}  // namespace veltrane::ui::main
