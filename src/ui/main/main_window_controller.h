#pragma once

#include <functional>
#include <optional>

#include "link/kept_ports.h"
#include "ui/main/menu_design.h"
#include "link/port_return.h"

#include <memory>

#include <QString>

#include "parameters/change_journal.h"
#include "ui/main/drive_command_switch.h"
#include "ui/main/main_window_view.h"
#include "ui/main/parameter_commands.h"
#include "ui/main/status_panel.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::main {

// The main window `MDIForm1`: start-up, the menu commands, the one-tool-window rule and
// shut-down.
//
// The drive commands and the windows whose load talks to the drive are held back while the
// link is busy: a command chosen in the middle of another window's transaction, sequence or
// the connection dialog's read waits (link.whenIdle) and runs once the link is free, so its
// frames never interleave with the ones in progress. Choosing the same command again while
// it waits does not queue it twice. Commands that do not touch the drive (files, the
// information windows, the connection dialog) run at once.
class MainWindowController final : public DriveCommandSwitch, private NotCopied {
public:
    MainWindowController(UiContext context, MainWindowView& view);
    ~MainWindowController() override;

    // The window's load: no tool window open, the drive commands disabled, ParameterNames.
    void load();
    // The user chose a menu entry.
    void choose(MenuEntry entry);
    // The connection dialog calls it as the port opens and closes; the status bar follows.
    void setDriveCommandsEnabled(bool enabled) override;
    // The journal of changes starts afresh with the values just read.
    void connectedAndRead(
        const std::array<std::optional<std::uint16_t>, parameters::kParameterCount>& read) override;
    // The device behind a port number, for the status bar.
    void setPortDescriber(std::function<QString(int)> describe) {
        m_describe = std::move(describe);
    }
    // The kept network ports: their numbers are named by their names and addresses.
    void setKeptPorts(const link::KeptPorts* kept) { m_kept = kept; }
    // The title of a port number (link::portTitle) and the device it opens.
    QString portTitle(int number) const override;
    QString portDevice(int number) const;
    const StatusPanel& status() const { return m_status; }
    // What the link saw on the open connection, for the status bar's tooltip and Drive
    // Information: "Link: requests 16, replies 16, ..."; empty while no port is open. Asked
    // for when shown: it costs the drive nothing.
    QString linkFigures() const;

    // The fast link: each reply is taken as soon as it is complete, the same requests in the
    // same order; the waits the drive itself needs stay. Switched between transactions only:
    // chosen while the drive talks, it takes effect once the link is free.
    void setFastLink(bool on);
    bool fastLink() const { return m_fastLink; }
    // "Language": the run keeps its language; the choice, remembered by the listener, is the
    // next start's, which the user is told in both languages. The same language again does
    // nothing.
    void setLanguage(const QString& current, std::function<void(const QString&)> remember) {
        m_language = current;
        m_rememberLanguage = std::move(remember);
    }
    const QString& language() const { return m_language; }
    void chooseLanguage(const QString& code);

    // The serial line went away under the open port: the drive commands are switched off
    // and the user is told once, naming the whole-set command that stopped, after whatever
    // was talking to the drive has stopped.
    void portLost(const QString& reason);

    // --- A port that went away and came back -------------------------------------------
    // After a loss the same device is looked for every kReturnPollMs (its path, its
    // /dev/serial/by-id name, the same COM name); once it is there the status bar says so and
    // offers reconnect(). Writes stay held until the set has been read whole again.
    static constexpr std::uint32_t kReturnPollMs = 500;
    // Opens the port as the connection dialog's "Open" does and reads the set; names the
    // parameters whose values on the drive differ from what the tool last knew, before
    // anything is written.
    void reconnect();
    bool reconnectOffered() const { return m_lost && m_lost->back; }
    // How the return is seen (link::portIsBack by default; tests put their own).
    void setPortPresence(std::function<bool(const link::PortIdentity&)> isBack) {
        m_portIsBack = std::move(isBack);
    }

    // The window is asked to close. False while the drive is talking: the close is held back
    // and asked again (closeLater) once the link is free. Also false while shutting down.
    bool queryClose();
    // The unload, after the tool windows have closed: WaitMs(500), then close the port.
    void shutDown();

    // The open port is about to close (the connection dialog's "Close", Exit) while the drive
    // holds changes its EEPROM does not: asks once whether to commit them now (register
    // 12 = 1 alone: the drive's RAM holds the values already), leave them, or cancel. True
    // when the close may go on: nothing to ask, "leave", or a commit the drive acknowledged.
    // A commit that fails has been told and keeps the port open. Nothing is asked or sent
    // while the port is closed or nothing is uncommitted.
    bool mayCloseThePort() override;
    // The same in two steps, for Exit: the question before the tool windows close, the
    // commit after their close handling has talked to the drive, so it is the last write.
    enum class CloseChoice { Close, CommitThenClose, Stay };
    // What closes: the port (Close in the connection dialog) or the program (Exit).
    enum class Closing { Port, Program };
    CloseChoice askAboutNotInEeprom(Closing closing);
    // True when the drive acknowledged the commit.
    bool commitNotInEeprom();

    ParameterCommands& commands() { return m_commands; }
    // Every write the drive acknowledged since the port was opened (fed by the link).
    parameters::ChangeJournal& journal() { return m_journal; }
    // The caption of the whole-set command running now; empty when none is.
    const QString& runningCommand() const { return m_runningCommand; }
    bool isShutDown() const { return m_stage == Stage::Closed; }

private:
    enum class Stage { Running, ShuttingDown, Closed };
    // What is held back: the close, and each menu entry as kHeldEntry + the entry.
    enum HeldEvent : int { kHeldClose, kHeldEntry };

    static bool talksToDrive(MenuEntry entry);
    // With the fast link on an open port: the adapter's latency timer found, lowered where the
    // system allows, traced, and the status bar told when it still holds replies.
    void checkAdapterLatency();
    // What to check after the line went away: the cable and the adapter, or for a device
    // server's connection the server, by name.
    QString lostLineAdvice() const;
    void watchForReturn();
    // The parameters whose values the drive holds now differ from those known before the loss.
    void tellDifferences(const std::array<float, parameters::kParameterCount>& before,
                         const std::array<bool, parameters::kParameterCount>& knownBefore);
    void enableDriveCommands(bool enabled);
    void run(MenuEntry entry);
    void runParameterCommand(MenuEntry entry);
    void errorLog();
    void currentLoopTuning();
    void property();
    void openExclusive(WindowKind kind);
    bool portOpen() const;
    void tell(const QString& text, const QString& title);
    void showNotInEeprom();

    UiContext m_context;
    MainWindowView& m_view;
    ParameterCommands m_commands;
    parameters::ChangeJournal m_journal;
    QString m_runningCommand;
    StatusPanel m_status;
    std::function<QString(int)> m_describe;  // the device behind a port number
    const link::KeptPorts* m_kept = nullptr;
    // The port that went away, until it is opened again, with what the tool knew of the set.
    struct LostPort {
        link::PortIdentity identity;
        std::array<float, parameters::kParameterCount> values{};
        std::array<bool, parameters::kParameterCount> known{};
        bool back = false;
    };
    std::optional<LostPort> m_lost;
    std::function<bool(const link::PortIdentity&)> m_portIsBack = link::portIsBack;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    HeldEvents m_held{m_context.link};
    bool m_fastLink = false;
    QString m_language;
    QString m_chosenLanguage;
    std::function<void(const QString&)> m_rememberLanguage;
    Stage m_stage = Stage::Running;
};

// The question before the port closes with changes not in the EEPROM.
// %3: what Cancel keeps, at Close the port open, at Exit the program running.
inline constexpr const char* kNotInEepromQuestion =
    QT_TRANSLATE_NOOP("ui_main",
                      "%1 (%2): the drive forgets them when it is switched off.\n\n"
                      "Commit them to the EEPROM now? Yes commits, No leaves them uncommitted, %3");
inline constexpr const char* kCancelKeepsThePortOpen =
    QT_TRANSLATE_NOOP("ui_main", "Cancel keeps the port open.");
inline constexpr const char* kCancelKeepsVeltraneRunning =
    QT_TRANSLATE_NOOP("ui_main", "Cancel keeps Veltrane running.");
inline constexpr const char* kNotInEepromTitle =
    QT_TRANSLATE_NOOP("ui_main", "Changes not in EEPROM");
// The commit was not acknowledged.
inline constexpr const char* kNotInEepromCommitFailed = QT_TRANSLATE_NOOP(
    "ui_main",
    "The EEPROM commit failed: the changes are still not in the drive's EEPROM. Nothing was "
    "closed.");

// The loss of the connection, told once.
inline constexpr const char* kConnectionLost =
    QT_TRANSLATE_NOOP("ui_main", "The connection to the drive was lost.");
// A device server's: "The connection to the device server plant-7 — tcp://127.0.0.1:4711 was
// lost."
inline constexpr const char* kServerConnectionLost =
    QT_TRANSLATE_NOOP("ui_main", "The connection to the device server %1 was lost.");
inline constexpr const char* kServerConnectionLostDuring = QT_TRANSLATE_NOOP(
    "ui_main", "The connection to the device server %1 was lost; \"%2\" stopped there.");
// After reconnecting to a port that came back, when the drive holds other values.
inline constexpr const char* kReconnectedTitle = QT_TRANSLATE_NOOP("ui_main", "Reconnected");
inline constexpr const char* kDriveDiffers = QT_TRANSLATE_NOOP(
    "ui_main",
    "The drive holds other values than the tool knew before the connection was lost (a power "
    "cycle loses what was not saved to the EEPROM, or another drive is on the cable):\n%1\n"
    "Nothing was written; the tool now holds the drive's values.");
// The same while a whole-set command ran: "The connection to the drive was lost; "Save To
// Drive" stopped there."
inline constexpr const char* kConnectionLostDuring =
    QT_TRANSLATE_NOOP("ui_main", "The connection to the drive was lost; \"%1\" stopped there.");

}  // namespace veltrane::ui::main
