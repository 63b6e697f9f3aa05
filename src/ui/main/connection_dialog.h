#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QWidget>

#include "link/kept_ports.h"
#include "link/port_names.h"
#include "link/port_probe.h"
#include "ui/main/connection_controller.h"
#include "ui/toolkit/widget_busy_pointer.h"
#include "ui/toolkit/window_keys.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace veltrane::ui::main {

// The connection dialog `Form2` "Connect to Drive". It loads (runs the controller's load)
// when it is made, and is unloaded by the controller after every successful Open or Close.
class Form2 final : public QWidget, public ConnectionView, public ui::KeyMeanings {
    Q_OBJECT
public:
    // describePort gives the device behind a port number, shown as the entry's tooltip;
    // listPorts the ports the system has: their adapters go in the tooltips, and those past
    // the twelve get an entry of their own after them.
    using PortLister = std::function<std::vector<link::NumberedPort>()>;
    // Asks each device for register 0 (link::probePorts on the link's host by default).
    using PortProber = std::function<std::vector<link::ProbeAnswer>(const QStringList& devices)>;
    Form2(UiContext context, DriveCommandSwitch& commands, ParameterCommands& parameters,
          std::function<QString(int)> describePort, QWidget* parent = nullptr,
          const PortLister& listPorts = {}, PortProber probe = {},
          link::KeptPorts* keptPorts = nullptr);
    ~Form2() override;

    ConnectionController& controller() { return m_controller; }
    QLabel* Label1(int index) const { return m_Label1[index]; }
    QComboBox* combo1(int index) const { return m_combo1[index]; }
    QPushButton* openPort() const { return m_openPort; }
    bool isUnloaded() const { return m_unloaded; }
    // "Find": beside the port list, not one of the design's controls.
    QPushButton* findDrive() const { return m_findDrive; }
    bool isFinding() const { return m_finding; }
    // "Net…": right of "Open", for the network ports kept in the settings (keptPorts given).
    QToolButton* networkPorts() const { return m_networkPorts; }

    // ConnectionView
    void setListIndex(int list, int index) override;
    int listIndex(int list) const override;
    void setListEnabled(int list, bool enabled) override;
    void setOpenPortCaption(const QString& caption) override;
    ui::BusyPointer& busyPointer() override { return m_busy; }
    void unload() override;

    // KeyMeanings: Return presses "Open" while the port is closed.
    QAbstractButton* defaultButton() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks every listed port for register 0 at once (one read request each, nothing written),
    // selects the first port where the drive answered and puts each port's answer in its
    // tooltip. Only when the user clicks "Find".
    void findTheDrive();
    // The kept network ports as entries after the serial ports, anew.
    void listKeptPorts();
    // The port list as wide as its widest entry, "Find" right of it, the dialog around them.
    void layOutPortRow();
    void editNetworkPorts();

    std::array<QLabel*, 2> m_Label1{};
    std::array<QComboBox*, 2> m_combo1{};
    QPushButton* m_openPort;
    WidgetBusyPointer m_busy;
    ConnectionController m_controller;
    bool m_unloading = false;
    bool m_unloaded = false;
    // Finding the drive: the device of each port entry and its tooltip before any answer.
    QPushButton* m_findDrive;
    PortProber m_probe;
    ui::MessageService* m_messages = nullptr;
    std::vector<QString> m_entryDevices;
    std::vector<QString> m_entryTooltips;
    bool m_finding = false;
    link::KeptPorts* m_kept = nullptr;
    QToolButton* m_networkPorts = nullptr;
    int m_keptFirstRow = 0;
    std::vector<int> m_serialExtra;
};

// The dialog's own prober: link::probePorts on host, each kept network port (of kept, when
// given) with its own TLS settings and extra reply wait.
Form2::PortProber keptPortProber(link::WaitHost& host, const link::KeptPorts* kept);

// The texts of finding the drive.
inline constexpr const char* kFindDriveCaption = QT_TRANSLATE_NOOP("ui_main", "Find");
inline constexpr const char* kFindDriveTip = QT_TRANSLATE_NOOP(
    "ui_main",
    "Find the drive: ask every listed port for register 0 (one read request each, which "
    "reaches whatever is on that port; nothing is written)");
inline constexpr const char* kFindDriveTitle = QT_TRANSLATE_NOOP("ui_main", "Find the drive");
inline constexpr const char* kDriveFoundOn =
    QT_TRANSLATE_NOOP("ui_main", "The drive answers on %1");
inline constexpr const char* kDriveFoundNowhere = QT_TRANSLATE_NOOP(
    "ui_main",
    "The drive answered on none of the ports. Each port's tooltip says what it answered.");

// The line a port entry's tooltip gets for a USB adapter whose latency timer holds each reply
// ("the adapter holds each reply up to 16 ms; to lower it: ..."); empty for any other port.
QString latencyTip(const QString& device);

// The tooltip of a port entry: the device it opens with the adapter the system names, or why
// there is none. listed: the system's port of that number, if it has one.
QString portTooltip(int portNumber, const QString& device,
                    const link::NumberedPort* listed = nullptr);

}  // namespace veltrane::ui::main
