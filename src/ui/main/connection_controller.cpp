#include "ui/main/connection_controller.h"

#include "link/frame_trace.h"
#include "link/port_settings.h"

namespace veltrane::ui::main {

std::int16_t baudKiloFromSettings(const QString& settings) {
    qsizetype digits = 0;
    while (digits < settings.size() && settings[digits].isDigit()) ++digits;
    bool ok = false;
    const long baud = settings.left(digits).toLong(&ok);
    return ok ? static_cast<std::int16_t>(baud / 1000) : std::int16_t{0};
}

ConnectionController::ConnectionController(UiContext context, ConnectionView& view,
                                           DriveCommandSwitch& commands,
                                           ParameterCommands& parameters)
    : m_context(context), m_view(view), m_commands(commands), m_parameters(parameters) {}

int ConnectionController::portNumberAt(int index) const {
    const int designed = static_cast<int>(kPortEntries.size());
    if (index >= 0 && index < designed) return kPortEntries[index].itemData;
    const int extra = index - designed;
    if (extra >= 0 && extra < static_cast<int>(m_extraPorts.size())) return m_extraPorts[extra];
    return 0;
}

int ConnectionController::indexOfPort(int portNumber) const {
    const int designed = static_cast<int>(kPortEntries.size());
    for (int index = 0; index < designed + static_cast<int>(m_extraPorts.size()); ++index) {
        if (portNumberAt(index) == portNumber) return index;
    }
    return -1;
}

void ConnectionController::load() {
    const bool open = m_context.link.port().isOpen();
    const int openNumber = m_context.state.link.PortNumber;
    // Selecting the entries runs their Click handlers as a user's choice would.
    m_view.setListIndex(kPortList, 0);
    combo1Click(kPortList);
    m_view.setListIndex(kBaudList, 2);
    combo1Click(kBaudList);
    m_view.setListEnabled(kPortList, true);
    m_view.setListEnabled(kBaudList, false);
    m_view.setOpenPortCaption(link::translated("ui_main", kOpenCaption));
    if (open) {
        m_view.setOpenPortCaption(link::translated("ui_main", kCloseCaption));
        m_view.setListEnabled(kPortList, false);
        // The disabled list names the open port (a kept one by its name), and PortNumber
        // stays the open port's: every message about the port names it.
        const int row = indexOfPort(openNumber);
        if (row >= 0) m_view.setListIndex(kPortList, row);
        m_context.state.link.PortNumber = static_cast<std::uint16_t>(openNumber);
    }
}

void ConnectionController::combo1Click(int index) {
    link::LinkState& link = m_context.state.link;
    const int selected = m_view.listIndex(index);
    if (index == kPortList) {
        const int number = portNumberAt(selected);
        if (number < 1) return;
        link.PortNumber = static_cast<std::uint16_t>(number);
    } else if (index == kBaudList) {
        if (selected < 0 || selected >= static_cast<int>(kBaudEntries.size())) return;
        link.PortSettings = QString::fromLatin1(kBaudEntries[selected].text) +
                            QLatin1String(link::kSettingsTail);
    }
}

void ConnectionController::openPortClick() {
    if (m_context.link.isBusy()) {
        m_held.hold(kHeldClick, [this] { openPortClick(); });
        return;
    }
    if (m_context.link.port().isOpen()) {
        closeThePort();
    } else {
        openThePort();
    }
}

OpenAndRead openPortAndReadSet(UiContext context, DriveCommandSwitch& commands,
                               ParameterCommands& parameters, ui::BusyPointer& busy,
                               bool& reading, const std::function<void()>& opened) {
    link::LinkState& link = context.state.link;
    // Binary input is the only mode the port has: reads return the raw bytes.
    const link::OpenResult result = context.link.port().open(link.PortNumber, link.PortSettings);
    if (!result.ok) {
        QString detail = result.reason;
        if (!result.hint.isEmpty()) {
            detail += (detail.isEmpty() ? QString() : QStringLiteral("\n\n")) + result.hint;
        }
        if (!result.message.isEmpty()) {
            // The system's facts about the device, told as the command line tells them.
            detail = result.message.left(1).toUpper() + result.message.mid(1);
        }
        // A port another program holds is there: "not found" would send the user looking for
        // a cable.
        const QString text = result.holder.isEmpty()
                                 ? link::translated("ui_main", kComNotFound)
                                 : link::translated("ui_main", kComInUse)
                                       .arg(commands.portTitle(link.PortNumber), result.holder);
        context.messages.show({text, link::translated("ui_main", kComNotFoundTitle),
                               ui::MessageButtons::Ok, ui::MessageIcon::Warning, detail});
        return OpenAndRead::NotOpened;
    }
    link.BaudKilo = baudKiloFromSettings(link.PortSettings);
    // The trace names the port each connection is on, as the user named it.
    if (link::FrameTrace* trace = context.link.trace()) {
        trace->note(context.link.host().microsecondCount(),
                    QStringLiteral("port %1, %2")
                        .arg(commands.portTitle(link.PortNumber), link.PortSettings)
                        .toStdString());
    }
    // A kept network port's extra reply wait; none for any other port, whatever came before.
    context.link.setAddedWaitMs(result.replyWaitMs);
    context.link.lineOpened();
    // A new line may lead to another drive: nothing of the set is known of it until read.
    context.state.ParametersKnown.fill(false);
    if (opened) opened();
    commands.setDriveCommandsEnabled(true);
    {
        // The read reports its own failure.
        reading = true;
        ui::BusyScope scope(busy);
        parameters.ReadAllParameters();
        reading = false;
    }
    // The line went away during the read: the main window tells the user.
    if (!context.link.port().isOpen()) return OpenAndRead::LostDuringRead;
    commands.connectedAndRead(parameters.lastReadRegisters());
    return OpenAndRead::Read;
}

void ConnectionController::openThePort() {
    const OpenAndRead outcome = openPortAndReadSet(
        m_context, m_commands, m_parameters, m_view.busyPointer(), m_reading, [this] {
            m_view.setOpenPortCaption(link::translated("ui_main", kCloseCaption));
            m_view.setListEnabled(kPortList, false);
        });
    if (outcome == OpenAndRead::NotOpened) return;
    if (outcome == OpenAndRead::LostDuringRead) {
        // The dialog stays and offers "Open" again.
        load();
        return;
    }
    // The read reports its own failure; the dialog unloads after it either way.
    m_view.unload();
}

void ConnectionController::closeThePort() {
    if (!m_commands.mayCloseThePort()) return;
    m_commands.setDriveCommandsEnabled(false);
    m_context.link.port().close();
    m_view.setOpenPortCaption(link::translated("ui_main", kOpenCaption));
    m_view.setListEnabled(kPortList, true);
    m_view.unload();
}

}  // namespace veltrane::ui::main
