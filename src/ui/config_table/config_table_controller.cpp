#include "ui/config_table/config_table_controller.h"

#include "link/translation.h"

#include <algorithm>
#include <array>
#include <map>

#include "parameters/config_file_format.h"
#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_transfer.h"
#include "parameters/register_map.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::config_table {

namespace {

using ui::Message;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

constexpr int kReadAttempts = 12;

constexpr std::array<ConfigButton, 4> kButtons{ConfigButton::readdata, ConfigButton::writedata,
                                               ConfigButton::EEProm, ConfigButton::reset};

QString number(float value) {
    return QString::number(static_cast<double>(value), 'g', 7);
}

}  // namespace

ConfigTableController::ConfigTableController(UiContext ctx, ConfigTableView& view,
                                             ConfigTableStore& store)
    : m_ctx(ctx), m_view(view), m_store(store), m_rows(designedRows()) {}

ConfigTableController::~ConfigTableController() {
    m_ctx.state.SetFollowers.erase(this);
}

// --- Opening, the timer and closing -------------------------------------------------------

void ConfigTableController::Open() {
    // The rows are the window's own, but the marks follow what the drive confirms.
    m_ctx.state.SetFollowers[this] = [this] {
        if (!m_closed) showMarks();
    };
    m_notTaken.fill(false);
    m_loadCount = 0;
    m_rows = designedRows();
    m_dataPresent = false;
    m_ownRecords.clear();
    if (const std::optional<QString> error = m_store.open()) {
        storeFailed(*error);
    } else {
        m_storeUsable = true;
        // The grid shows whatever the table holds.
        if (const std::optional<QString> refreshError = m_store.refresh()) {
            storeFailed(*refreshError);
        } else {
            m_view.gridRefreshed();
        }
    }
    m_view.setGridFormat(gridFormat());
    m_view.setLabelText(link::translated("ui_config_table", kWindowCaption));
    m_view.setLabelVisible(true);
}

void ConfigTableController::Timer1Tick() {
    m_view.setGridFormat(gridFormat());
}

bool ConfigTableController::requestClose() {
    if (!m_running) return true;
    m_held.hold(kHeldClose, [this] { m_view.reissueClose(); });
    return false;
}

void ConfigTableController::Close() {
    if (m_closed) return;
    m_closed = true;
    m_ctx.state.SetFollowers.erase(this);
    // Even a store that failed earlier is asked to take back this window's records; it says
    // nothing more if it cannot.
    if (!m_ownRecords.empty() && m_store.remove(m_ownRecords) == std::nullopt) {
        m_ownRecords.clear();
    }
    m_store.close();
}

// --- Commands: run now, or once the link is free -------------------------------------------

void ConfigTableController::readdataClick() {
    runCommand(Command::Read);
}
void ConfigTableController::writedataClick() {
    runCommand(Command::Save);
}
void ConfigTableController::EEPromClick() {
    runCommand(Command::Eeprom);
}
void ConfigTableController::resetClick() {
    runCommand(Command::Restore);
}

void ConfigTableController::toolbarClick(int button) {
    switch (button) {
        case 1:
        case 2:
            // The file dialogs open only between transactions: pressed inside a wait (the
            // recorder's sample), a dialog's event loop would hold that wait up.
            if (m_held.heldWhileBusy(kHeldFile + button, [this, button] { toolbarClick(button); }))
                return;
            if (button == 1) {
                LoadConfigFile();
            } else {
                SaveConfigFile();
            }
            return;
        case 3:
            runCommand(Command::Eeprom);
            return;
        case 4:
            m_view.closeWindow();
            return;
        default:
            return;
    }
}

void ConfigTableController::runCommand(Command command) {
    // The window is disabled while its own command runs; a click that still arrives then
    // has nothing to add.
    if (m_closed || m_running) return;
    if (m_ctx.link.isBusy()) {
        // Another window's transaction is waiting on the line.
        m_held.hold(kHeldCommand + static_cast<int>(command),
                    [this, command] { runCommand(command); });
        return;
    }
    switch (command) {
        case Command::Read:
            runRead();
            return;
        case Command::Save:
            runSave(true);
            return;
        case Command::Eeprom:
            runSave(false);
            return;
        case Command::Restore:
            runRestore();
            return;
    }
}

// --- "Read From Drive" ---------------------------------------------------------------------

QString readStoppedLabel(int reg) {
    return link::translated("ui_config_table", "Stopped at register %1: no answer").arg(reg);
}

QString readStoppedDetail(int reg, const QString& rowName) {
    return link::translated("ui_config_table",
                            "Reading stopped at register %1 (%2): the drive did not answer. It and "
                            "the rows after it keep their previous values.")
        .arg(reg)
        .arg(rowName);
}

void ConfigTableController::runRead() {
    link::DriveLink::Sequence sequence(m_ctx.link);
    busy(link::translated("ui_config_table", kReadingLabel));
    const std::optional<int> failedRow = ReadConfigFromDrive();
    // The table takes the rows as they are, also after a failure: new values up to the
    // failing row, the previous ones from it on.
    RebuildConfigTable();
    if (failedRow) {
        const ConfigRow& row = m_rows[static_cast<std::size_t>(*failedRow)];
        // The label has room for a line; the whole of it is one hover away.
        m_view.setLabelText(readStoppedLabel(row.reg));
        m_view.setLabelDetail(readStoppedDetail(row.reg, row.name));
    } else {
        m_view.setLabelText(link::translated("ui_config_table", kReadOkLabel));
    }
    idle();
    m_dataPresent = true;
    m_view.setGridFormat(gridFormat());
}

std::optional<int> ConfigTableController::ReadConfigFromDrive() {
    link::DriveLink::Sequence sequence(m_ctx.link);
    for (int i = 0; i < kConfigRowCount; ++i) {
        ConfigRow& row = m_rows[static_cast<std::size_t>(i)];
        const link::TxReply read = m_ctx.link.read(row.reg, 1.0F, kReadAttempts);
        switch (read.result) {
            case link::TxResult::Done:
                // Taken unsigned from the reply; row 2 in amperes, rounded to hundredths.
                row.value = parameters::StoredValueFromRegister(i, read.word());
                row.known = true;
                break;
            case link::TxResult::GaveUp:
                showComError();
                m_ctx.state.link.CommFault = true;
                m_view.setWindowEnabled(false);
                return i;
            case link::TxResult::Refused:
                return i;
        }
    }
    return std::nullopt;
}

// --- "Save To Drive", "Write EPROM" and "Restore Factory Setting" ---------------------------

bool ConfigTableController::refusedWithoutData() {
    if (m_dataPresent) return false;
    m_ctx.messages.show(Message(link::translated("ui_config_table", kReadFirst),
                                link::translated("ui_config_table", kPromptTitle),
                                MessageButtons::Ok, MessageIcon::Information));
    return true;
}

QString saveRefusedUnknown(const ConfigRows& rows) {
    QStringList unknown;
    for (int i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& row = rows[static_cast<std::size_t>(i)];
        if (!row.known) unknown << QStringLiteral("%1 \"%2\"").arg(i).arg(row.name);
    }
    if (unknown.isEmpty()) return {};
    if (unknown.size() == 1) {
        return link::translated("ui_config_table",
                                "Save To Drive refused: 1 of the %1 rows (row %2) has not been "
                                "read from the drive or loaded from a file. Read them with \"Read "
                                "From Drive\" or \"Read From Disk\" first. Nothing was written.")
            .arg(kConfigRowCount)
            .arg(unknown.front());
    }
    return link::translated("ui_config_table",
                            "Save To Drive refused: %1 of the %2 rows (rows %3) have not been "
                            "read from the drive or loaded from a file. Read them with \"Read "
                            "From Drive\" or \"Read From Disk\" first. Nothing was written.")
        .arg(unknown.size())
        .arg(kConfigRowCount)
        .arg(unknown.join(link::translated("ui_config_table", ", ")));
}

void ConfigTableController::runSave(bool sendValues) {
    if (refusedWithoutData()) return;
    if (sendValues) {
        // A row never read would go to the drive as the design's 0 and be committed.
        if (const QString refused = saveRefusedUnknown(m_rows); !refused.isEmpty()) {
            m_ctx.messages.show(Message(refused, link::translated("ui_config_table", kPromptTitle),
                                        MessageButtons::Ok, MessageIcon::Warning));
            return;
        }
    }
    if (sendValues) {
        // A value the frame cannot carry would leave the drive with half a set: all of them
        // are checked before the first write.
        if (const std::optional<int> unsendable =
                parameters::FirstUnsendableEntry(rowValues(false))) {
            const int i = *unsendable;
            const ConfigRow& row = m_rows[static_cast<std::size_t>(i)];
            const bool amperes =
                parameters::kStoredParameters[static_cast<std::size_t>(i)].encoding ==
                parameters::Encoding::Amperes1024;
            const QString sent =
                amperes ? QStringLiteral(" (%1 x 1024 = %2)")
                              .arg(number(row.value), number(parameters::AmpsToCounts(row.value)))
                        : QString();
            m_ctx.messages.show(
                Message(link::translated(
                            "ui_config_table",
                            "Row %1, \"%2\" = %3%4, cannot be sent to register %5, which takes "
                            "0 to 65535. Nothing was written.")
                            .arg(i)
                            .arg(row.name, number(row.value), sent)
                            .arg(row.reg),
                        link::translated("ui_config_table", kPromptTitle), MessageButtons::Ok,
                        MessageIcon::Warning));
            return;
        }
    }
    // The question is part of the command: another window's command waits until this one
    // has ended rather than slipping in between the answer and the first write.
    link::DriveLink::Sequence sequence(m_ctx.link);
    m_running = true;
    const MessageAnswer answer =
        m_ctx.messages.show(Message(link::translated("ui_config_table", kAskSave),
                                    link::translated("ui_config_table", kPromptTitle),
                                    MessageButtons::YesNo, MessageIcon::Information));
    if (answer != MessageAnswer::Yes) {
        m_running = false;
        return;
    }
    busy(link::translated("ui_config_table", kWritingLabel));
    const parameters::WriteSetOutcome written =
        sendValues ? writeRows(false) : parameters::WriteSetOutcome{};
    // The row the drive did not take is marked (a read-back that gave up follows a write the
    // drive did take).
    if (written.result == link::TxResult::GaveUp && !written.failedOnReadBack &&
        written.failedIndex >= 0 && written.failedIndex < kConfigRowCount) {
        m_notTaken[static_cast<std::size_t>(written.failedIndex)] = true;
    }
    commitAndFinish(written, link::translated("ui_config_table", "Write EEprom OK!"),
                    sendValues ? link::translated("ui_config_table", "Save To Drive")
                               : link::translated("ui_config_table", "Write EPROM"));
}

void ConfigTableController::runRestore() {
    link::DriveLink::Sequence sequence(m_ctx.link);
    std::optional<parameters::ChangeJournal::FactoryRestore> restoring;
    if (m_journal != nullptr) restoring.emplace(*m_journal);
    busy(link::translated("ui_config_table", kRestoringLabel));
    // The rows and the grid keep the values of the last read or load.
    commitAndFinish(writeRows(true),
                    link::translated("ui_config_table", "Restore Factory Setting OK!"),
                    link::translated("ui_config_table", "Restore Factory Setting"));
}

void ConfigTableController::commitAndFinish(const parameters::WriteSetOutcome& written,
                                            const QString& success, const QString& command) {
    link::TxResult outcome = written.result;
    // The followers, this window's marks among them, show what the drive now holds.
    parameters::tellSetFollowers(m_ctx.state);
    if (outcome == link::TxResult::GaveUp && written.failedIndex >= 0) {
        // Only rows the drive took all of are committed.
        m_view.setLabelVisible(false);
        m_view.setLabelText(QString());
        m_ctx.state.link.CommFault = true;
        ui::showSetWriteStopped(m_ctx.link, m_ctx.messages, command,
                                link::translated("ui_config_table", kPromptTitle),
                                written.failedIndex);
        idle();
        return;
    }
    if (outcome == link::TxResult::Done) {
        const link::TxResult committed = commitEeprom();
        if (committed != link::TxResult::Done) outcome = committed;
    }
    m_view.setLabelVisible(false);
    m_view.setLabelText(QString());
    finish(outcome, success, command);
    idle();
}

std::array<float, kConfigRowCount> ConfigTableController::rowValues(bool defaults) const {
    std::array<float, kConfigRowCount> values{};
    for (int i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& row = m_rows[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = defaults ? row.defaultValue : row.value;
    }
    return values;
}

parameters::WriteSetOutcome ConfigTableController::writeRows(bool defaults) {
    // The values as they are now: nothing in the window changes them while it is disabled,
    // but the writes take a few seconds. The writes stop at the first register the drive did
    // not take, which the caller tells once. No pause after the last register: the commit
    // follows at once. The window's label tells what runs.
    const link::DriveLink::QuietGiveUp quiet(m_ctx.link);
    parameters::WriteSetOptions options;
    options.stopAtFirstFailure = true;
    options.pauseAfterLast = false;
    options.progressSteps = 0;
    return parameters::WriteParameterRows(m_ctx.link, rowValues(defaults), options);
}

link::TxResult ConfigTableController::commitEeprom() {
    // The factory commit's waits, without a progress report.
    const link::TxResult committed = parameters::CommitFactoryEeprom(m_ctx.link);
    if (committed == link::TxResult::GaveUp) {
        // This loop leaves the status lamp alone.
        showComError();
        m_ctx.state.link.CommFault = true;
        m_view.setWindowEnabled(false);
    }
    return committed;
}

void ConfigTableController::busy(const QString& label) {
    m_running = true;
    m_view.setLabelText(label);
    m_view.setLabelVisible(true);
    for (ConfigButton button : kButtons) m_view.setButtonEnabled(button, false);
    m_view.setWindowEnabled(false);
}

void ConfigTableController::idle() {
    // Also after a failure that disabled the window: each command ends with it usable.
    m_view.setWindowEnabled(true);
    for (ConfigButton button : kButtons) m_view.setButtonEnabled(button, true);
    m_running = false;
}

void ConfigTableController::finish(link::TxResult outcome, const QString& success,
                                   const QString& command) {
    if (outcome == link::TxResult::Done) {
        m_ctx.messages.show(Message(success, link::translated("ui_config_table", kPromptTitle)));
        return;
    }
    // A line that went away is told once, by whoever watches the port.
    if (outcome == link::TxResult::GaveUp && m_ctx.link.portLost()) return;
    const QString text =
        toolkitText(outcome == link::TxResult::Refused ? kCommandFailedBusy : kCommandFailedSilent);
    m_ctx.messages.show(Message(text.arg(command),
                                link::translated("ui_config_table", kPromptTitle),
                                MessageButtons::Ok, MessageIcon::Warning));
}

void ConfigTableController::showComError() {
    showCheckConnection(m_ctx.link, m_ctx.messages);
}

// --- The table store -----------------------------------------------------------------------

void ConfigTableController::RebuildConfigTable() {
    if (!m_storeUsable) {
        // A store that failed is tried again at every rebuild: the file another program held
        // may be free now, or the folder made.
        if (const std::optional<QString> error = m_store.open()) return storeFailed(*error);
        m_storeUsable = true;
    }
    std::vector<ConfigRecord> records;
    records.reserve(kConfigRowCount);
    for (const ConfigRow& row : m_rows) {
        records.push_back({row.name, row.value, row.range, row.defaultValue});
    }
    std::vector<qint64> appended;
    if (const std::optional<QString> error = m_store.replace(m_ownRecords, records, appended)) {
        return storeFailed(*error);
    }
    m_ownRecords = std::move(appended);
    if (const std::optional<QString> error = m_store.refresh()) return storeFailed(*error);
    m_view.gridRefreshed();
    showMarks();
}

void ConfigTableController::showMarks() {
    std::map<qint64, QString> marks;
    for (int i = 0; i < kConfigRowCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (!m_notTaken[index]) continue;
        const std::optional<std::uint16_t> held = parameters::DriveHoldsInstead(
            m_ctx.state, i, parameters::EncodeStoredValue(i, m_rows[index].value));
        if (!held) {
            m_notTaken[index] = false;
            continue;
        }
        if (index < m_ownRecords.size()) {
            marks[m_ownRecords[index]] = number(parameters::StoredValueFromRegister(i, *held));
        }
    }
    m_view.showNotOnDrive(marks);
}

void ConfigTableController::ClearConfigTable() {
    if (!m_storeUsable || m_ownRecords.empty()) return;
    if (const std::optional<QString> error = m_store.remove(m_ownRecords)) {
        return storeFailed(*error);
    }
    m_ownRecords.clear();
}

void ConfigTableController::storeFailed(const QString& error) {
    // Each failing step says so once; the grid stays empty and the rows alone hold the data
    // until a rebuild gets through.
    m_storeUsable = false;
    m_store.clearGrid();
    m_view.gridRefreshed();
    m_ctx.messages.show(Message(error, kAppTitle));
}

// --- Files ---------------------------------------------------------------------------------

void ConfigTableController::LoadConfigFile() {
    const std::optional<QString> fileName =
        m_view.openFileName(link::translated("ui_config_table", kConfigFileFilter));
    if (!fileName) return;

    const auto refuse = [this](const QString& text) {
        m_ctx.messages.show(Message(text, link::translated("ui_config_table", kPromptTitle),
                                    MessageButtons::Ok, MessageIcon::Warning));
    };
    const parameters::FileContents file =
        parameters::ReadWholeFile(*fileName, parameters::kMostParameterFileBytes);
    if (!file.ok()) {
        const QString text =
            file.opened ? link::translated("ui_config_table",
                                           "Could not read the file: %1. The table was not "
                                           "changed.")
                        : link::translated("ui_config_table",
                                           "Could not open the file: %1. The table was not "
                                           "changed.");
        return refuse(text.arg(file.error));
    }
    const QByteArray& bytes = file.bytes;

    // All fifteen lines are checked before a row changes: the table never holds half of
    // one set and half of another.
    const parameters::ConfigFileContents contents = parameters::ParseConfigFile(bytes);
    if (!contents.ok()) {
        return refuse(contents.error +
                      link::translated("ui_config_table", " The table was not changed."));
    }
    for (int i = 0; i < kConfigRowCount; ++i) {
        ConfigRow& row = m_rows[static_cast<std::size_t>(i)];
        row.name = contents.names[static_cast<std::size_t>(i)];
        row.value = contents.values[static_cast<std::size_t>(i)];
        row.known = true;
    }
    // The rows hold values never sent: none of them is one the drive did not take.
    m_notTaken.fill(false);
    ++m_loadCount;
    RebuildConfigTable();
    m_dataPresent = true;
}

void ConfigTableController::SaveConfigFile() {
    if (refusedWithoutData()) return;
    const std::optional<QString> fileName =
        m_view.saveFileName(link::translated("ui_config_table", kConfigFileFilter));
    if (!fileName) return;

    parameters::ConfigNames names;
    parameters::ConfigValues values{};
    for (int i = 0; i < kConfigRowCount; ++i) {
        names[static_cast<std::size_t>(i)] = m_rows[static_cast<std::size_t>(i)].name;
        values[static_cast<std::size_t>(i)] = m_rows[static_cast<std::size_t>(i)].value;
    }
    const QByteArray bytes = parameters::FormatConfigFile(names, values);
    // The chosen file is replaced only once the new one is complete.
    const QString failed = parameters::WriteWholeFile(*fileName, bytes);
    if (!failed.isEmpty()) {
        m_ctx.messages.show(
            Message(link::translated("ui_config_table", "Could not save the file: %1").arg(failed),
                    link::translated("ui_config_table", kPromptTitle), MessageButtons::Ok,
                    MessageIcon::Warning));
    }
}

}  // namespace veltrane::ui::config_table
