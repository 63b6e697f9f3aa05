#include "ui/main/main_window_controller.h"

#include "link/frame_trace.h"
#include "link/network_address.h"
#include "link/translation.h"
#include "ui/main/connection_controller.h"

#include "ui/toolkit/window_texts.h"

#include "parameters/parameter_transfer.h"
#include "parameters/register_map.h"
#include "parameters/set_comparison.h"
#include "ui/main/parameter_file.h"

namespace veltrane::ui::main {

MainWindowController::MainWindowController(UiContext context, MainWindowView& view)
    : m_context(context),
      m_view(view),
      m_commands(context, view.busyPointer()),
      m_journal(context.state),
      m_status(view) {
    m_status.setPortDescriber([this](int number) { return portDevice(number); });
    m_status.setPortTitler([this](int number) { return portTitle(number); });
    // The drive commands report their steps to the link's progress; the status bar shows them.
    m_context.link.progress().setListener(&m_status);
    m_context.link.setLineListener([this](link::LineEcho echo) {
        if (echo == link::LineEcho::Echoes) m_status.lineEchoes();
    });
    // Every write the drive acknowledges goes into the journal, whoever made it.
    m_context.link.setWriteListener(&m_journal);
    // The count beside the lamp follows the journal; it asks the drive nothing.
    m_journal.setEepromListener([this] { showNotInEeprom(); });
    m_context.state.SetChanged = [this] { showNotInEeprom(); };
}

void MainWindowController::showNotInEeprom() {
    // What a power-off would lose, and what the drive has not taken at all.
    QStringList parts;
    if (const std::size_t count = m_journal.notInEeprom().size(); count > 0)
        parts.push_back(parameters::notInEepromText(static_cast<int>(count)));
    if (const std::size_t count = parameters::EntriesNotOnDrive(m_context.state).size(); count > 0)
        parts.push_back(parameters::notOnDriveText(static_cast<int>(count)));
    m_view.setNotInEepromText(parts.join(QStringLiteral(", ")));
}

bool MainWindowController::mayCloseThePort() {
    switch (askAboutNotInEeprom(Closing::Port)) {
        case CloseChoice::Close:
            return true;
        case CloseChoice::CommitThenClose:
            return commitNotInEeprom();
        case CloseChoice::Stay:
            break;
    }
    return false;
}

MainWindowController::CloseChoice MainWindowController::askAboutNotInEeprom(Closing closing) {
    const std::vector<int> lost = m_journal.notInEeprom();
    if (lost.empty() || !portOpen()) return CloseChoice::Close;
    QStringList names;
    for (int i : lost) names.push_back(parameters::ParameterCaption(i));
    const ui::MessageAnswer answer = m_context.messages.show(
        ui::Message(link::translated("ui_main", kNotInEepromQuestion)
                        .arg(parameters::notInEepromText(static_cast<int>(lost.size())),
                             names.join(QStringLiteral(", ")),
                             link::translated("ui_main", closing == Closing::Port
                                                             ? kCancelKeepsThePortOpen
                                                             : kCancelKeepsVeltraneRunning)),
                    link::translated("ui_main", kNotInEepromTitle), ui::MessageButtons::YesNoCancel,
                    ui::MessageIcon::Warning));
    if (answer == ui::MessageAnswer::No) return CloseChoice::Close;
    return answer == ui::MessageAnswer::Yes ? CloseChoice::CommitThenClose : CloseChoice::Stay;
}

bool MainWindowController::commitNotInEeprom() {
    if (!portOpen()) return m_journal.notInEeprom().empty();
    link::TxResult committed = link::TxResult::Refused;
    {
        link::DriveLink::Sequence sequence(m_context.link);
        ui::BusyScope busy(m_view.busyPointer());
        link::Progress::Scope progress(m_context.link.progress());
        committed = parameters::CommitEeprom(m_context.link);
    }
    if (committed == link::TxResult::Done) return true;
    // A drive that gave up has had the design's "Please check connection and restart!"; a
    // line that went away is told by whoever watches the port.
    if (committed == link::TxResult::Refused) {
        m_context.messages.show(ui::Message(link::translated("ui_main", kNotInEepromCommitFailed),
                                            link::translated("ui_main", kNotInEepromTitle),
                                            ui::MessageButtons::Ok, ui::MessageIcon::Warning));
    }
    return false;
}

MainWindowController::~MainWindowController() {
    m_context.state.SetChanged = nullptr;
    m_context.link.setWriteListener(nullptr);
    m_context.link.progress().setListener(nullptr);
    m_context.link.setLineListener({});
}

void MainWindowController::connectedAndRead(
    const std::array<std::optional<std::uint16_t>, parameters::kParameterCount>& read) {
    m_journal.setPortTitle(portTitle(m_context.state.link.PortNumber));
    m_journal.start(read);
    bool whole = true;
    for (const auto& word : read) whole = whole && word.has_value();
    // Writes go again once the drive on this port has told the whole set.
    if (whole) m_context.link.holdWrites(false);
    if (m_lost) {
        const LostPort lost = *m_lost;
        m_lost.reset();
        m_view.offerReconnect({});
        if (whole) tellDifferences(lost.values, lost.known);
    }
}

void MainWindowController::load() {
    m_context.windows.ToolWindowOpen = false;
    m_context.windows.OpenToolWindows.fill(false);
    setDriveCommandsEnabled(false);
    parameters::BuildParameterNames(m_context.state);
}

void MainWindowController::enableDriveCommands(bool enabled) {
    for (MenuEntry entry : driveCommands()) m_view.setEntryEnabled(entry, enabled);
}

void MainWindowController::setDriveCommandsEnabled(bool enabled) {
    enableDriveCommands(enabled);
    if (enabled) {
        const link::LinkState& line = m_context.state.link;
        m_status.connected(line.PortNumber, line.PortSettings);
        // Before the read of the set, which the fast link then takes without the adapter's wait.
        checkAdapterLatency();
    } else {
        m_status.disconnected();
    }
}

void MainWindowController::chooseLanguage(const QString& code) {
    const QString before = m_chosenLanguage.isEmpty() ? m_language : m_chosenLanguage;
    if (code == before) return;
    m_chosenLanguage = code;
    if (m_rememberLanguage) m_rememberLanguage(code);
    m_context.messages.show(ui::Message(QString::fromUtf8(kLanguageChangeText),
                                        QString::fromUtf8(kLanguageChangeTitle)));
}

void MainWindowController::setFastLink(bool on) {
    m_fastLink = on;
    m_status.setFastLink(on);
    m_context.link.whenIdle(m_alive, [this] {
        m_context.link.setFastTiming(m_fastLink);
        checkAdapterLatency();
    });
}

void MainWindowController::checkAdapterLatency() {
    link::SerialPort& port = m_context.link.port();
    if (!m_fastLink || !port.isOpen()) {
        m_status.setAdapterLatency({});
        return;
    }
    const link::AdapterLatency latency = port.adapterLatency(true);
    if (latency.device.isEmpty()) return;
    if (link::FrameTrace* trace = m_context.link.trace()) {
        trace->note(m_context.link.host().microsecondCount(),
                    link::latencyNote(latency).toStdString());
    }
    m_status.setAdapterLatency(latency);
}

bool MainWindowController::talksToDrive(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::ErrorLog:
        case MenuEntry::I_test:
        case MenuEntry::P_test:
        case MenuEntry::ZeroPointDebug:
        case MenuEntry::ConfigDrive:
        case MenuEntry::ReadDriveSetting:
        case MenuEntry::SaveToDrive:
        case MenuEntry::WriteEEPROM:
        case MenuEntry::RestoreFactorySetting:
            return true;
        case MenuEntry::OpenFile:
        case MenuEntry::saveas:
        case MenuEntry::exit:
        case MenuEntry::DriveInformation:
        case MenuEntry::ConnectToDerive:
        case MenuEntry::contactUs:
            return false;
    }
    return false;
}

void MainWindowController::choose(MenuEntry entry) {
    if (m_stage != Stage::Running) return;
    // The file dialogs too wait for the link: chosen inside a wait (the recorder's sample),
    // a dialog's event loop would hold that wait up until it closed.
    const bool opensFileDialog = entry == MenuEntry::OpenFile || entry == MenuEntry::saveas;
    if ((talksToDrive(entry) || opensFileDialog) && m_context.link.isBusy()) {
        m_held.hold(kHeldEntry + static_cast<int>(entry), [this, entry] {
            if (m_stage == Stage::Running) run(entry);
        });
        return;
    }
    run(entry);
}

namespace {

// The window each of the entries that only show one shows.
WindowKind windowOf(MenuEntry entry) {
    struct Shown {
        MenuEntry entry;
        WindowKind window;
    };
    constexpr Shown kShown[] = {
        {MenuEntry::DriveInformation, WindowKind::DriveInformation},
        {MenuEntry::contactUs, WindowKind::About},
        {MenuEntry::ConnectToDerive, WindowKind::Connection},
        {MenuEntry::ZeroPointDebug, WindowKind::Offset},
        {MenuEntry::ConfigDrive, WindowKind::ConfigDrive},
    };
    for (const Shown& shown : kShown) {
        if (shown.entry == entry) return shown.window;
    }
    return WindowKind::About;  // every entry that shows a window has its row
}

}  // namespace

void MainWindowController::run(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::OpenFile:
            LoadParameterFile(m_context.state, m_view.fileDialogs(), m_context.messages);
            m_journal.setChanged();
            return;
        case MenuEntry::saveas:
            SaveParameterFile(m_context.state, m_view.fileDialogs(), m_context.messages);
            return;
        case MenuEntry::exit:
            m_view.closeLater();
            return;
        case MenuEntry::ErrorLog:
            errorLog();
            return;
        case MenuEntry::I_test:
            currentLoopTuning();
            return;
        case MenuEntry::P_test:
            property();
            return;
        case MenuEntry::DriveInformation:
        case MenuEntry::contactUs:
        case MenuEntry::ConnectToDerive:
        case MenuEntry::ZeroPointDebug:
        case MenuEntry::ConfigDrive:
            m_view.showWindow(windowOf(entry));
            return;
        case MenuEntry::ReadDriveSetting:
        case MenuEntry::SaveToDrive:
        case MenuEntry::WriteEEPROM:
        case MenuEntry::RestoreFactorySetting:
            runParameterCommand(entry);
            return;
    }
}

void MainWindowController::runParameterCommand(MenuEntry entry) {
    // The whole command, its questions and closing message included, is one command: a
    // command held back meanwhile follows after that message rather than before it. The
    // boxes use no line, so the recorder's samples go on inside them.
    const link::DriveLink::Command command(m_context.link);
    const std::string_view caption = menuItem(entry).caption;
    m_runningCommand = link::translated("ui_main", caption.data());
    struct Ended {
        QString& name;
        const parameters::AppState& state;
        ~Ended() {
            name.clear();
            parameters::tellSetFollowers(state);
        }
    } ended{m_runningCommand, m_context.state};
    switch (entry) {
        case MenuEntry::ReadDriveSetting:
            m_commands.ReadDriveSetting();
            return;
        case MenuEntry::SaveToDrive:
            m_commands.SaveParametersToDrive();
            return;
        case MenuEntry::WriteEEPROM:
            m_commands.WriteEeprom();
            return;
        case MenuEntry::RestoreFactorySetting: {
            // The journal is told, so that the commit that ends the restore reads as one.
            const parameters::ChangeJournal::FactoryRestore restoring(m_journal);
            m_commands.RestoreFactorySettings();
            return;
        }
        default:
            return;
    }
}

QString MainWindowController::linkFigures() const {
    if (!portOpen()) return {};
    return link::translated("ui_main", kLinkFigures)
        .arg(link::describeStats(m_context.link.stats()));
}

bool MainWindowController::portOpen() const {
    return m_context.link.port().isOpen();
}

void MainWindowController::tell(const QString& text, const QString& title) {
    m_context.messages.show({text, title});
}

void MainWindowController::openExclusive(WindowKind kind) {
    // A command whose window the program does not have yet shows nothing and leaves the
    // rule as it was; setting the flag would lock the other tool windows out for good.
    if (!m_view.hasWindow(kind)) return;
    // Set before the window loads: a second exclusive command chosen during the load (its
    // waits run window events) is told to shut the other window first.
    m_context.windows.ToolWindowOpen = true;
    m_view.showWindow(kind);
}

void MainWindowController::errorLog() {
    if (!portOpen()) {
        tell(toolkitText(kConfigureComFirst), toolkitText(kComError));
    } else if (!m_context.windows.ToolWindowOpen) {
        openExclusive(WindowKind::ErrorLog);
    } else {
        // The error log has no flag of its own: choosing it again while it is open gets the
        // same answer as any other window open.
        tell(toolkitText(kShutOtherWindowFirst), toolkitText(kPromptTitle));
    }
}

void MainWindowController::currentLoopTuning() {
    if (!portOpen()) {
        tell(toolkitText(kConfigureComFirst), toolkitText(kComError));
    } else if (!m_context.windows.ToolWindowOpen) {
        openExclusive(WindowKind::CurrentLoop);
    } else if (m_context.windows.OpenToolWindows[1]) {
        // Already open: nothing.
    } else {
        tell(toolkitText(kShutOtherWindowFirst), toolkitText(kPromptTitle));
    }
}

void MainWindowController::property() {
    ui::BusyPointer& busy = m_view.busyPointer();
    busy.setBusy(true);
    if (!portOpen()) {
        busy.setBusy(false);
        tell(toolkitText(kConfigureComFirst), toolkitText(kComError));
    } else if (!m_context.windows.ToolWindowOpen) {
        // The property window's load talks to the drive under the hourglass.
        openExclusive(WindowKind::Property);
        busy.setBusy(false);
    } else if (m_context.windows.OpenToolWindows[3]) {
        busy.setBusy(false);
    } else {
        tell(toolkitText(kShutOtherWindowFirst), toolkitText(kPromptTitle));
        busy.setBusy(false);
    }
}

void MainWindowController::portLost(const QString& reason) {
    enableDriveCommands(false);
    m_status.lost();
    // Nothing is written to this port again before the set has been read from it.
    m_context.link.holdWrites(true);
    const int number = m_context.state.link.PortNumber;
    LostPort lost;
    lost.identity = link::portIdentity(portDevice(number));
    lost.values = m_context.state.DriveParameters;
    lost.known = m_context.state.ParametersKnown;
    m_lost = lost;
    watchForReturn();
    QString text = m_runningCommand.isEmpty()
                       ? link::translated("ui_main", kConnectionLost)
                       : link::translated("ui_main", kConnectionLostDuring).arg(m_runningCommand);
    if (link::looksLikeNetworkAddress(portDevice(number))) {
        // A kept port by its name and address, another by its address.
        const QString server =
            link::isKeptPortNumber(number) ? portTitle(number) : portDevice(number);
        text = m_runningCommand.isEmpty()
                   ? link::translated("ui_main", kServerConnectionLost).arg(server)
                   : link::translated("ui_main", kServerConnectionLostDuring)
                         .arg(server, m_runningCommand);
    }
    ui::Message message{text, toolkitText(kComError), ui::MessageButtons::Ok,
                        ui::MessageIcon::Warning,
                        reason + QStringLiteral("\n\n") + lostLineAdvice()};
    // Whatever was talking to the drive stops at once without a message of its own
    // (DriveLink::portLost); this is the one the user gets, once it has stopped.
    m_context.link.whenIdle(m_alive, [this, message] {
        if (m_stage == Stage::Running) m_context.messages.show(message);
    });
}

void MainWindowController::watchForReturn() {
    std::weak_ptr<int> alive = m_alive;
    m_context.link.host().postAfter(kReturnPollMs, [this, alive] {
        if (alive.expired() || !m_lost || m_lost->back || m_stage != Stage::Running) return;
        if (m_context.link.port().isOpen()) return;  // opened again from the dialog
        if (!m_portIsBack(m_lost->identity)) {
            watchForReturn();
            return;
        }
        m_lost->back = true;
        const QString name = portTitle(m_context.state.link.PortNumber);
        m_status.portBack(name);
        m_view.offerReconnect(name);
    });
}

QString MainWindowController::portTitle(int number) const {
    return link::portTitle(number,
                           m_kept != nullptr ? m_kept->list() : std::vector<link::KeptPort>{});
}

QString MainWindowController::portDevice(int number) const {
    if (link::isKeptPortNumber(number)) {
        return m_kept != nullptr ? link::keptPortAddress(number, m_kept->list()) : QString();
    }
    return m_describe ? m_describe(number) : QString();
}

void MainWindowController::reconnect() {
    if (!reconnectOffered() || m_context.link.isBusy() || m_context.link.port().isOpen()) return;
    m_view.offerReconnect({});
    bool reading = false;
    const OpenAndRead outcome =
        openPortAndReadSet(m_context, *this, m_commands, m_view.busyPointer(), reading, {});
    if (outcome == OpenAndRead::NotOpened && m_lost) {
        // Offered again once it is there (it may have gone again).
        m_lost->back = false;
        m_status.lost();
        watchForReturn();
    }
}

void MainWindowController::tellDifferences(
    const std::array<float, parameters::kParameterCount>& before,
    const std::array<bool, parameters::kParameterCount>& knownBefore) {
    QStringList lines;
    for (const parameters::ComparedParameter& row :
         parameters::CompareParameterSets(before, m_context.state.DriveParameters)) {
        if (!row.differs || !knownBefore[static_cast<std::size_t>(row.index)]) continue;
        lines << link::translated("ui_main", "%1: the tool had %2, the drive holds %3")
                     .arg(row.name, row.first, row.second);
    }
    if (lines.isEmpty()) return;
    tell(link::translated("ui_main", kDriveDiffers).arg(lines.join(QLatin1Char('\n'))),
         link::translated("ui_main", kReconnectedTitle));
}

QString MainWindowController::lostLineAdvice() const {
    const int number = m_context.state.link.PortNumber;
    const QString device = portDevice(number);
    if (link::looksLikeNetworkAddress(device)) {
        // A device server's connection: no cable of ours to check.
        const std::optional<link::NetworkAddress> address = link::parseNetworkAddress(device);
        const QString server =
            address ? QStringLiteral("%1:%2").arg(address->host).arg(address->port) : device;
        return link::translated(
                   "ui_main",
                   "Check that the device server %1 is running and that the network reaches "
                   "it from this computer, then open the port again in Drive > Connect To "
                   "Drive.")
            .arg(server);
    }
    return link::translated(
        "ui_main",
        "Check the cable and the adapter, then open the port again in Drive > Connect To "
        "Drive.");
}

bool MainWindowController::queryClose() {
    if (m_stage == Stage::Closed) return true;
    if (m_stage == Stage::ShuttingDown) return false;
    if (m_context.link.isBusy()) {
        m_held.hold(kHeldClose, [this] {
            // Closed from its own turn of the event loop, not from inside the link's run of
            // held-back actions.
            m_view.closeLater();
        });
        return false;
    }
    return true;
}

void MainWindowController::shutDown() {
    if (m_stage != Stage::Running) return;
    m_stage = Stage::ShuttingDown;
    m_context.link.WaitMs(500);
    if (m_context.link.port().isOpen()) m_context.link.port().close();
    m_stage = Stage::Closed;
}

}  // namespace veltrane::ui::main
