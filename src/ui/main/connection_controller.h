#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "link/translation.h"
#include "ui/main/connection_view.h"
#include "ui/main/drive_command_switch.h"
#include "ui/main/parameter_commands.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::main {

// The caption of `openPort`: "Open" while the port is closed, "Close" while it is open.
inline constexpr const char* kOpenCaption = QT_TRANSLATE_NOOP("ui_main", "Open");
inline constexpr const char* kCloseCaption = QT_TRANSLATE_NOOP("ui_main", "Close");

struct ListEntry {
    const char* text;
    int itemData;
};

// `combo1(0)`: "COM1" .. "COM12" with the port numbers 1 .. 12.
inline constexpr int kPortList = 0;
inline constexpr std::array<ListEntry, 12> kPortEntries{{
    {"COM1", 1},
    {"COM2", 2},
    {"COM3", 3},
    {"COM4", 4},
    {"COM5", 5},
    {"COM6", 6},
    {"COM7", 7},
    {"COM8", 8},
    {"COM9", 9},
    {"COM10", 10},
    {"COM11", 11},
    {"COM12", 12},
}};
// `combo1(1)`: the baud rates; the dialog always selects 38400 and disables the list.
inline constexpr int kBaudList = 1;
inline constexpr std::array<ListEntry, 3> kBaudEntries{{
    {"9600", 9600},
    {"19200", 19200},
    {"38400", 38400},
}};

inline constexpr const char* kComNotFound =
    QT_TRANSLATE_NOOP("ui_main", "Com Not found! Please confirm connection and reconnect!");
inline constexpr const char* kComNotFoundTitle = QT_TRANSLATE_NOOP("ui_main", "Com Err!");
// The same title when the system names another program that holds the port: "COM1 is in use
// by process 4711 (minicom). Close that program, then open the port again."
inline constexpr const char* kComInUse = QT_TRANSLATE_NOOP(
    "ui_main", "%1 is in use by %2. Close that program, then open the port again.");

// BaudKilo from a settings string: its leading number divided by 1000, remainder dropped
// ("38400,n,8,2" -> 38, "9600,n,8,2" -> 9). 0 when the string starts with no number.
std::int16_t baudKiloFromSettings(const QString& settings);

// The dialog's "Open" from opening the port to the read of the set, for the dialog and for
// reconnecting to a port that came back: the port opened with PortNumber and PortSettings,
// or the warning why not; BaudKilo, the line learnt anew, the drive commands on, opened()
// (the dialog's caption), the whole set read under the busy pointer with reading true.
enum class OpenAndRead { NotOpened, LostDuringRead, Read };
OpenAndRead openPortAndReadSet(UiContext context, DriveCommandSwitch& commands,
                               ParameterCommands& parameters, ui::BusyPointer& busy,
                               bool& reading, const std::function<void()>& opened);

// The connection dialog `Form2` "Connect to Drive": the only place where the port opens and
// closes, where PortNumber and PortSettings are used and where BaudKilo is set.
//
// Open and Close chosen while the link is busy (a tool window's transaction after the port
// was closed under it, or the dialog's own read) are held back until the link is free, so a
// port never opens or closes under a transaction that is waiting for its reply.
class ConnectionController : private NotCopied {
public:
    ConnectionController(UiContext context, ConnectionView& view, DriveCommandSwitch& commands,
                         ParameterCommands& parameters);

    // The present ports the twelve entries do not reach ("COM17"), listed after them; set
    // before load.
    void setExtraPorts(std::vector<int> portNumbers) { m_extraPorts = std::move(portNumbers); }
    // The port number of the port list's entry at index; 0 for none.
    int portNumberAt(int index) const;
    // The port list's entry of a port number; -1 for none.
    int indexOfPort(int portNumber) const;

    // Each load starts from "COM1" and "38400"; while the port is open the disabled list shows
    // the open port.
    void load();
    // `combo1` Click for the list with this index.
    void combo1Click(int index);
    // `openPort` Click: opens the closed port or closes the open one.
    void openPortClick();

    // True from the open until the read after it has ended; the dialog must not go away
    // under it.
    bool isReading() const { return m_reading; }

private:
    enum HeldEvent : int { kHeldClick };

    void openThePort();
    void closeThePort();

    UiContext m_context;
    ConnectionView& m_view;
    DriveCommandSwitch& m_commands;
    ParameterCommands& m_parameters;
    std::vector<int> m_extraPorts;
    HeldEvents m_held{m_context.link};
    bool m_reading = false;
};

}  // namespace veltrane::ui::main
