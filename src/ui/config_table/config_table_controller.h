#pragma once

#include <array>
#include <optional>
#include <vector>

#include "link/drive_link.h"
#include "parameters/change_journal.h"
#include "parameters/parameter_transfer.h"
#include "ui/config_table/config_rows.h"
#include "ui/config_table/config_table_store.h"
#include "ui/config_table/config_table_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::config_table {

// Texts the window shows, in English: translated("ui_config_table", ...) where shown.
inline constexpr const char* kWindowCaption =
    QT_TRANSLATE_NOOP("ui_config_table", "QZ318-RL Config");
inline constexpr const char* kConfigFileFilter =
    QT_TRANSLATE_NOOP("ui_config_table", "text(*.txt)|*.txt");
inline constexpr const char* kReadFirst =
    QT_TRANSLATE_NOOP("ui_config_table", "Please read the drive first or open a config file!");
inline constexpr const char* kAskSave =
    QT_TRANSLATE_NOOP("ui_config_table", "Are you sure to save the current config to EPROM?");
inline constexpr const char* kPromptTitle = QT_TRANSLATE_NOOP("ui_config_table", "Prompt");
inline const QString kAppTitle = QStringLiteral("QZ318RL");
// Label1's status texts while and after the drive commands run.
inline constexpr const char* kReadingLabel =
    QT_TRANSLATE_NOOP("ui_config_table", "Reading from drive...please wait...");
inline constexpr const char* kReadOkLabel = QT_TRANSLATE_NOOP("ui_config_table", "Readed Data OK!");
inline constexpr const char* kWritingLabel =
    QT_TRANSLATE_NOOP("ui_config_table", "Writing......please wait...");
inline constexpr const char* kRestoringLabel =
    QT_TRANSLATE_NOOP("ui_config_table", "Writing to drive,please wait...");
// A read that gave up: the label's short text, and the whole story behind it (its tooltip).
QString readStoppedLabel(int reg);
QString readStoppedDetail(int reg, const QString& rowName);
// "Save To Drive"'s refusal of rows not read from the drive or loaded from a file in this
// window, naming them by number and name; empty when every row is known.
QString saveRefusedUnknown(const ConfigRows& rows);

// The configuration table window `Form5`: fifteen of the drive's stored parameters in a grid
// with their values, range texts and defaults, read from the drive or a file, written back
// and committed to the drive's EEPROM, or saved to a file.
//
// The rows are the window's own copy: it never touches DriveParameters or ParameterNames,
// and it sets no tool-window flag. The grid shows the table store, to which the window
// appends its fifteen records after every read or load and from which it removes exactly
// those records (by id) before the next ones and when it closes.
//
// The drive commands disable the window while they run and hold a DriveLink::Sequence for
// their whole length, questions and closing message included. A command clicked while
// another window's transaction waits is held back (DriveLink::whenIdle) and runs once the
// link is free; a close asked for while a command of this window runs is held back too.
class ConfigTableController : private NotCopied {
public:
    ConfigTableController(UiContext ctx, ConfigTableView& view, ConfigTableStore& store);
    ~ConfigTableController();

    // --- Window events ------------------------------------------------------------------
    void Open();
    // True: the window may close now (then call Close()). False: a command of this window
    // runs; the close is asked again (view.reissueClose) when it has ended.
    bool requestClose();
    void Close();
    void readdataClick();   // "Read From Drive"
    void writedataClick();  // "Save To Drive"
    void EEPromClick();     // "Write EPROM"
    void resetClick();      // "Restore Factory Setting"
    // Toolbar1 buttons 1 "Read From Disk", 2 "Save To Disk", 3 "Write EPROM", 4 "Exit".
    void toolbarClick(int button);
    void Timer1Tick();
    // The journal of changes, told of a factory restore so that the restore's commit is
    // journaled as the restore, as the main window's command is; none: not told.
    void setJournal(parameters::ChangeJournal* journal) { m_journal = journal; }

    // --- Operations ---------------------------------------------------------------------
    // Reads the fifteen registers into the rows. nullopt when all were read; otherwise the
    // row that failed (it and the rows after it keep their values).
    std::optional<int> ReadConfigFromDrive();
    // Appends the rows' fifteen records in place of the window's earlier ones and refreshes
    // the grid.
    void RebuildConfigTable();
    // Removes the window's own records.
    void ClearConfigTable();
    void LoadConfigFile();
    void SaveConfigFile();

    const ConfigRows& rows() const { return m_rows; }
    bool ConfigDataPresent() const { return m_dataPresent; }
    int ConfigLoadCount() const { return m_loadCount; }
    // The ids of the records this window has in the table.
    const std::vector<qint64>& ownRecords() const { return m_ownRecords; }
    bool running() const { return m_running; }

private:
    enum class Command { Read, Save, Eeprom, Restore };
    // What is held back: the close, each command as kHeldCommand + the command, and the
    // toolbar's file buttons as kHeldFile + the button.
    enum HeldEvent : int { kHeldClose, kHeldCommand, kHeldFile = 100 };

    void runCommand(Command command);
    void runRead();
    void runSave(bool sendValues);
    void runRestore();
    // The rows' values, or their defaults, as entries 0, 1, ... of the drive's set.
    std::array<float, kConfigRowCount> rowValues(bool defaults) const;
    parameters::WriteSetOutcome writeRows(bool defaults);
    link::TxResult commitEeprom();
    // After the writes (written: how they went): the commit, unless they were refused or the
    // line went away, then the label cleared and the closing message.
    void commitAndFinish(const parameters::WriteSetOutcome& written, const QString& success,
                         const QString& command);
    void busy(const QString& label);
    void idle();
    void finish(link::TxResult outcome, const QString& success, const QString& command);
    bool refusedWithoutData();
    void showComError();
    void storeFailed(const QString& error);
    // The value cells of the rows whose last write the drive did not take are marked with
    // what the drive holds; a row the drive has since confirmed (a later write, a read by
    // any window) loses its mark.
    void showMarks();

    UiContext m_ctx;
    ConfigTableView& m_view;
    ConfigTableStore& m_store;
    ConfigRows m_rows;
    bool m_dataPresent = false;
    int m_loadCount = 0;
    std::vector<qint64> m_ownRecords;
    bool m_storeUsable = false;
    bool m_running = false;
    bool m_closed = false;
    HeldEvents m_held{m_ctx.link};
    parameters::ChangeJournal* m_journal = nullptr;
    std::array<bool, kConfigRowCount> m_notTaken{};  // the row's last write gave up
};

}  // namespace veltrane::ui::config_table
