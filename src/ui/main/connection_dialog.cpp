/*
 * Builds the connect dialog and keeps its port list, searches the listed ports for one where a
 * drive answers and lets the user edit the kept network ports. Choices and the open button go to
 * the ConnectionController, which calls back to select rows, enable the lists, change the caption
 * and unload the dialog. The port list has three runs of rows: the designed entries, other present
 * serial ports, then kept network ports. m_entryDevices and m_entryTooltips run parallel to those
 * rows, and the extra port numbers given to the controller follow the same order, so all of them
 * must change together.
 */
#include "ui/main/connection_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "link/translation.h"
#include "ui/main/network_ports_dialog.h"
#include "ui/toolkit/mdi_frame.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::main {

// The listed port's description is used only when its system location is the very device this
// number leads to, case ignored. A number pointed at another device, or one with no listed port,
// shows the bare device name.
QString portTooltip(int portNumber, const QString& device, const link::NumberedPort* listed) {
    if (device.isEmpty()) {
        // The one arg fills both places of %1: for 3 the text names COM3 and VELTRANE_COM3.
        return link::translated("ui_main",
                                "No serial device for COM%1 (set VELTRANE_COM%1 to name one)")
            .arg(portNumber);
    }
    if (listed != nullptr &&
        listed->details.device.systemLocation.compare(device, Qt::CaseInsensitive) == 0) {
        return link::describeNumberedPort(*listed);
    }
    return device;
}

// The text starts with a line break so that it can be added straight to a tooltip; with no device,
// or an adapter that does not hold replies, it is empty and adds no blank line.
QString latencyTip(const QString& device) {
    if (device.isEmpty()) return {};
    const link::AdapterLatency latency = link::adapterLatencyOf(device);
    return latency.holdsReplies() ? QStringLiteral("\n") + link::latencyAdvice(latency) : QString();
}

// The returned function keeps a reference to host and the pointer kept, so both must outlive it. A
// null kept probes with an empty list of kept ports.
Form2::PortProber keptPortProber(link::WaitHost& host, const link::KeptPorts* kept) {
    // A kept network port is probed with its own TLS settings, read when Find is clicked.
    return [&host, kept](const QStringList& devices) {
        return link::probePorts(
            devices, host,
            link::probePortMakerFor(kept != nullptr ? kept->list()
                                                    : std::vector<link::KeptPort>{}));
    };
}

// listPorts is asked once, here, so the serial rows stay as they are for the dialog's life;
// without it no ports count as present. An empty probe is replaced by keptPortProber, and a null
// keptPorts leaves out the network ports button and its rows.
Form2::Form2(UiContext context, DriveCommandSwitch& commands, ParameterCommands& parameters,
             std::function<QString(int)> describePort, QWidget* parent, const PortLister& listPorts,
             PortProber probe, link::KeptPorts* keptPorts)
    : QWidget(parent),
      m_openPort(new QPushButton(link::translated("ui_main", kOpenCaption), this)),
      m_busy(this),
      m_controller(context, *this, commands, parameters),
      m_findDrive(new QPushButton(link::translated("ui_main", kFindDriveCaption), this)),
      m_probe(std::move(probe)),
      m_kept(keptPorts) {
    m_messages = &context.messages;
    if (!m_probe) m_probe = keptPortProber(context.link.host(), m_kept);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(link::translated("ui_main", "Connect to Drive"));
    setFixedSize(twipsSizeToPixels(2835, 2715));

    const char* labelTexts[2] = {QT_TRANSLATE_NOOP("ui_main", "Choose Serial Port :"),
                                 QT_TRANSLATE_NOOP("ui_main", "Choose Baudrate:")};
    const QPoint labelPlaces[2] = {twipsToPixels(360, 360), twipsToPixels(360, 1320)};
    const QRect listPlaces[2] = {twipsRectToPixels(480, 720, 1215, 315),
                                 twipsRectToPixels(480, 1680, 1815, 315)};
    // i is also the list number the controller uses, 0 for kPortList and 1 for kBaudList, so the
    // arrays above must keep that order.
    for (int i = 0; i < 2; ++i) {
        m_Label1[i] = new QLabel(link::translated("ui_main", labelTexts[i]), this);
        m_Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        m_Label1[i]->move(labelPlaces[i]);
        m_Label1[i]->adjustSize();
        m_combo1[i] = new QComboBox(this);
        m_combo1[i]->setObjectName(QStringLiteral("combo1(%1)").arg(i));
        m_combo1[i]->setGeometry(listPlaces[i]);
    }
    const std::vector<link::NumberedPort> present =
        listPorts ? listPorts() : std::vector<link::NumberedPort>{};
    // The result points into present, a local of this constructor, so it must not be kept.
    auto presentPort = [&present](int number) -> const link::NumberedPort* {
        for (const auto& port : present) {
            if (port.number == number) return &port;
        }
        return nullptr;
    };
    for (const ListEntry& entry : kPortEntries) {
        m_combo1[kPortList]->addItem(QString::fromLatin1(entry.text), entry.itemData);
        const int row = m_combo1[kPortList]->count() - 1;
        const QString device = describePort ? describePort(entry.itemData) : QString();
        m_combo1[kPortList]->setItemData(
            row,
            portTooltip(entry.itemData, device, presentPort(entry.itemData)) +
                latencyTip(device),
            Qt::ToolTipRole);
        // An empty device is stored too: the index here must equal the row, or findTheDrive would
        // put answers on the wrong entries.
        m_entryDevices.push_back(device);
    }
    // Windows numbers adapters as it likes (COM17): each present port past the twelve gets an
    // entry after them, so nobody has to renumber an adapter to reach it.
    std::vector<int> extra;
    for (const auto& port : present) {
        // Numbers up to 12 already have their row above; COM17 gets a new one.
        if (port.number <= static_cast<int>(kPortEntries.size())) continue;
        m_combo1[kPortList]->addItem(QStringLiteral("COM%1").arg(port.number), port.number);
        m_combo1[kPortList]->setItemData(m_combo1[kPortList]->count() - 1,
                                         link::describeNumberedPort(port), Qt::ToolTipRole);
        m_entryDevices.push_back(port.details.device.systemLocation);
        extra.push_back(port.number);
    }
    // Copied before the move below, because listKeptPorts starts from these numbers at each
    // rebuild.
    m_serialExtra = extra;
    m_controller.setExtraPorts(std::move(extra));
    // The row where kept ports begin: with the twelve entries and one extra serial port it is 13.
    // Rows before it are not rebuilt.
    m_keptFirstRow = m_combo1[kPortList]->count();
    for (const ListEntry& entry : kBaudEntries) {
        m_combo1[kBaudList]->addItem(QString::fromLatin1(entry.text), entry.itemData);
    }
    // A user's choice runs the Click handler; selections made by the controller do not.
    for (int i = 0; i < 2; ++i) {
        connect(m_combo1[i], &QComboBox::activated, this,
                [this, i] { m_controller.combo1Click(i); });
    }

    m_openPort->setObjectName(QStringLiteral("openPort"));
    m_openPort->setGeometry(twipsRectToPixels(855, 2280, 1125, 375));
    connect(m_openPort, &QPushButton::clicked, this, [this] { m_controller.openPortClick(); });

    // Beside the port list, in the room right of it; enabled with the list.
    for (int row = 0; row < m_combo1[kPortList]->count(); ++row) {
        // The tooltips as they were before any search. findTheDrive adds its answer to this text,
        // so a second search replaces the first one's answer instead of piling up on it. Filled
        // before listKeptPorts, which appends to it.
        m_entryTooltips.push_back(m_combo1[kPortList]->itemData(row, Qt::ToolTipRole).toString());
    }
    m_findDrive->setObjectName(QStringLiteral("findDrive"));
    m_findDrive->setGeometry(twipsRectToPixels(1785, 705, 930, 345));
    m_findDrive->setToolTip(link::translated("ui_main", kFindDriveTip));
    connect(m_findDrive, &QPushButton::clicked, this, [this] { findTheDrive(); });

    if (m_kept != nullptr) {
        // Right of "Open", in the room the design leaves there.
        // A tool button: its narrow margins leave the caption room in the design's width.
        m_networkPorts = new QToolButton(this);
        m_networkPorts->setText(link::translated("ui_main", kNetworkPortsCaption));
        m_networkPorts->setObjectName(QStringLiteral("networkPorts"));
        m_networkPorts->setGeometry(twipsRectToPixels(1995, 2280, 810, 375));
        m_networkPorts->setToolTip(networkPortsTip());
        connect(m_networkPorts, &QToolButton::clicked, this, [this] { editNetworkPorts(); });
        listKeptPorts();
    }

    // Tab goes in reading order: the port list and "Find" beside it, the baud list below
    // (while it is enabled), then "Open" and "Net…" on the bottom row.
    QWidget* order[] = {m_combo1[kPortList], m_findDrive, m_combo1[kBaudList], m_openPort,
                        m_networkPorts};
    // The chain stops at the first null entry: without the network ports button the last link is
    // from the baud list to "Open".
    for (std::size_t i = 0; i + 1 < std::size(order) && order[i + 1] != nullptr; ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    // Last, because load calls back into this dialog and needs both lists filled and the buttons
    // made.
    m_controller.load();
}

Form2::~Form2() = default;

// Reads the port's state from the caption, so the comparison must use the same translated text the
// controller passes to setOpenPortCaption. While the caption is "Close" there is no default
// button.
QAbstractButton* Form2::defaultButton() const {
    return m_openPort->text() == link::translated("ui_main", kOpenCaption) ? m_openPort : nullptr;
}

// Rebuilds the last run of the port list, at construction and after each edit of the kept ports.
// Rows, devices and tooltips are cut back to m_keptFirstRow and the numbers restart from
// m_serialExtra; then each kept port adds one to all four, which keeps them in step.
void Form2::listKeptPorts() {
    QComboBox* list = m_combo1[kPortList];
    const int chosen = list->currentIndex();
    while (list->count() > m_keptFirstRow) list->removeItem(list->count() - 1);
    m_entryDevices.resize(static_cast<std::size_t>(m_keptFirstRow));
    m_entryTooltips.resize(static_cast<std::size_t>(m_keptFirstRow));
    std::vector<int> numbers = m_serialExtra;
    const link::KeptPortsReading reading = m_kept->read();
    const std::vector<link::KeptPort>& kept = reading.ports;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int number = link::keptPortNumber(i);
        list->addItem(link::portTitle(number, kept), number);
        QString tip = link::translated("ui_main", "%1 (--port %2 on the command line)")
                          .arg(kept[i].address)
                          .arg(number);
        // A kept port with a problem still gets its row, with the problem on a second line of the
        // tip.
        if (!kept[i].problem.isEmpty()) tip += QLatin1Char('\n') + keptPortProblemText(kept[i].problem);
        list->setItemData(list->count() - 1, tip, Qt::ToolTipRole);
        m_entryDevices.push_back(kept[i].address);
        m_entryTooltips.push_back(tip);
        numbers.push_back(number);
    }
    m_controller.setExtraPorts(std::move(numbers));
    if (chosen >= 0 && chosen < list->count()) list->setCurrentIndex(chosen);
    layOutPortRow();
    // What of the settings was not read, where the kept ports are edited.
    if (m_networkPorts != nullptr) {
        // Started anew from the standing tip, so warnings of an earlier reading disappear.
        QStringList tip{networkPortsTip()};
        for (const QString& warning : reading.warnings) tip << keptPortProblemText(warning);
        m_networkPorts->setToolTip(tip.join(QLatin1Char('\n')));
    }
}

void Form2::layOutPortRow() {
    // The design's box holds "COM12"; a kept port's name and address need more. The box
    // grows to its widest entry, "Find" keeps its place right of it, and the dialog grows
    // with them.
    QComboBox* list = m_combo1[kPortList];
    const QRect designed = twipsRectToPixels(480, 720, 1215, 315);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.rect = QRect(QPoint(0, 0), designed.size());
    const QRect field =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // What the style takes for the border and the arrow: the box's width less that of its edit
    // field.
    const int frame = designed.width() - field.width();
    int widest = 0;
    for (int row = 0; row < list->count(); ++row) {
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(row)));
    }
    // With a designed width of 81 and a frame of 24, a widest text of 150 gives 176, while one of
    // 40 gives 66 and the designed 81 stands.
    const int width = std::max(designed.width(), widest + frame + 2);
    list->setGeometry(QRect(designed.topLeft(), QSize(width, designed.height())));
    const QRect find = twipsRectToPixels(1785, 705, 930, 345);
    // QRect::right() is left + width - 1. The gap is measured from right() and added to right()
    // again, so the missing pixel cancels out; the margin below works the same way. A box grown by
    // 95 moves "Find" and the dialog's edge by 95.
    const int gap = find.left() - designed.right();
    m_findDrive->move(list->geometry().right() + gap, find.top());
    const QSize client = twipsSizeToPixels(2835, 2715);
    const int margin = client.width() - find.right();
    setFixedSize(std::max(client.width(), m_findDrive->geometry().right() + margin),
                 client.height());
}

// open() returns at once, so the dialog is made on the heap and the list is rebuilt from its
// finished signal, however it was ended. m_kept is not null here, since the button that leads here
// is made only with it.
void Form2::editNetworkPorts() {
    auto* dialog = new NetworkPortsDialog(*m_kept, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this] { listKeptPorts(); });
    dialog->open();
}

// Changing the index this way does not run combo1Click. A caller that wants PortNumber or
// PortSettings to follow must call it as well, as load and findTheDrive do.
void Form2::setListIndex(int list, int index) {
    m_combo1[list]->setCurrentIndex(index);
}

int Form2::listIndex(int list) const {
    return m_combo1[list]->currentIndex();
}

void Form2::setListEnabled(int list, bool enabled) {
    m_combo1[list]->setEnabled(enabled);
    // Finding the drive chooses a port: only while one may be chosen.
    if (list == kPortList) m_findDrive->setEnabled(enabled);
}

// Probes each distinct device once, writes every answer into the tooltips of the rows it belongs
// to and selects the first row where a drive answers. Does nothing while a search is running or
// the port list is disabled, as it is while a port is open.
void Form2::findTheDrive() {
    if (m_finding || !m_combo1[kPortList]->isEnabled()) return;
    QStringList devices;
    for (const QString& device : m_entryDevices) {
        if (!device.isEmpty() && !devices.contains(device)) devices << device;
    }
    if (devices.isEmpty()) return;
    // Nothing else may open a port while the probes hold theirs; the waits run events.
    m_finding = true;
    m_combo1[kPortList]->setEnabled(false);
    m_openPort->setEnabled(false);
    m_findDrive->setEnabled(false);
    std::vector<link::ProbeAnswer> answers;
    {
        ui::BusyScope busy(m_busy);
        answers = m_probe(devices);
    }
    // Lowered only once the probes have returned: until then closeEvent turns the close box away,
    // because this call is still on the stack.
    m_finding = false;
    m_combo1[kPortList]->setEnabled(true);
    m_openPort->setEnabled(true);
    m_findDrive->setEnabled(true);

    int found = -1;
    for (int row = 0; row < static_cast<int>(m_entryDevices.size()); ++row) {
        const QString& device = m_entryDevices[static_cast<std::size_t>(row)];
        // Answers are matched to devices by position. Rows with devices A, none, B, A give the
        // probe list A, B: rows 0 and 3 take answer 0, row 2 takes answer 1 and row 1 is skipped.
        // Fewer answers than devices leave the remaining rows as they were.
        const qsizetype at = device.isEmpty() ? -1 : devices.indexOf(device);
        if (at < 0 || static_cast<std::size_t>(at) >= answers.size()) continue;
        const link::ProbeAnswer& answer = answers[static_cast<std::size_t>(at)];
        m_combo1[kPortList]->setItemData(
            row,
            m_entryTooltips[static_cast<std::size_t>(row)] + QStringLiteral("\n") +
                link::ProbeAnswerText(answer),
            Qt::ToolTipRole);
        // The loop goes on after a hit so that later rows still get their answers; the lowest row
        // wins.
        if (found < 0 && answer.driveAnswers()) found = row;
    }
    if (found >= 0) {
        // As the user's choice: PortNumber follows.
        setListIndex(kPortList, found);
        m_controller.combo1Click(kPortList);
        m_findDrive->setToolTip(
            link::translated("ui_main", kDriveFoundOn).arg(m_combo1[kPortList]->itemText(found)));
        m_combo1[kPortList]->setToolTip(
            m_combo1[kPortList]->itemData(found, Qt::ToolTipRole).toString());
    } else {
        const QString nowhere = link::translated("ui_main", kDriveFoundNowhere);
        m_findDrive->setToolTip(nowhere);
        m_messages->show(ui::Message(nowhere, link::translated("ui_main", kFindDriveTitle),
                                     ui::MessageButtons::Ok, ui::MessageIcon::Information));
    }
}

void Form2::setOpenPortCaption(const QString& caption) {
    m_openPort->setText(caption);
    // Drawn as the default button while Return presses it (defaultButton).
    m_openPort->setDefault(caption == link::translated("ui_main", kOpenCaption));
}

// m_unloading lets this close through closeEvent whatever the reading and finding flags say, and a
// second call does nothing. Members are still written after closeFrameOf returns, so the close
// must not destroy the dialog before then.
void Form2::unload() {
    if (m_unloaded) return;
    m_unloading = true;
    closeFrameOf(this);
    m_unloading = false;
    m_unloaded = true;
}

void Form2::closeEvent(QCloseEvent* event) {
    // The close box does nothing while the read after opening runs: the dialog is still on
    // the stack of that read.
    if (!m_unloading && (m_controller.isReading() || m_finding)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace veltrane::ui::main
