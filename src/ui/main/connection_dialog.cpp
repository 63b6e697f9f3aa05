#include "ui/main/connection_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ui/toolkit/twips.h"

namespace veltrane::ui::main {

QString portTooltip(int portNumber, const QString& device, const link::NumberedPort* listed) {
    if (device.isEmpty()) {
        return QStringLiteral("No serial device for COM%1 (set VELTRANE_COM%1 to name one)")
            .arg(portNumber);
    }
    if (listed != nullptr &&
        listed->details.device.systemLocation.compare(device, Qt::CaseInsensitive) == 0) {
        return link::describeNumberedPort(*listed);
    }
    return device;
}

Form2::Form2(UiContext context, DriveCommandSwitch& commands, ParameterCommands& parameters,
             std::function<QString(int)> describePort, QWidget* parent, const PortLister& listPorts)
    : QWidget(parent),
      m_openPort(new QPushButton(QStringLiteral("Open"), this)),
      m_busy(this),
      m_controller(context, *this, commands, parameters) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Connect to Drive"));
    setFixedSize(twipsSizeToPixels(2835, 2715));

    const char* labelTexts[2] = {"Choose Serial Port :", "Choose Baudrate:"};
    const QPoint labelPlaces[2] = {twipsToPixels(360, 360), twipsToPixels(360, 1320)};
    const QRect listPlaces[2] = {twipsRectToPixels(480, 720, 1215, 315),
                                 twipsRectToPixels(480, 1680, 1815, 315)};
    for (int i = 0; i < 2; ++i) {
        m_Label1[i] = new QLabel(QString::fromLatin1(labelTexts[i]), this);
        m_Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        m_Label1[i]->move(labelPlaces[i]);
        m_Label1[i]->adjustSize();
        m_combo1[i] = new QComboBox(this);
        m_combo1[i]->setObjectName(QStringLiteral("combo1(%1)").arg(i));
        m_combo1[i]->setGeometry(listPlaces[i]);
    }
    const std::vector<link::NumberedPort> present =
        listPorts ? listPorts() : std::vector<link::NumberedPort>{};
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
            row, portTooltip(entry.itemData, device, presentPort(entry.itemData)),
            Qt::ToolTipRole);
    }
    // Windows numbers adapters as it likes (COM17): each present port past the twelve gets an
    // entry after them, so nobody has to renumber an adapter to reach it.
    std::vector<int> extra;
    for (const auto& port : present) {
        if (port.number <= static_cast<int>(kPortEntries.size())) continue;
        m_combo1[kPortList]->addItem(QStringLiteral("COM%1").arg(port.number), port.number);
        m_combo1[kPortList]->setItemData(m_combo1[kPortList]->count() - 1,
                                         link::describeNumberedPort(port), Qt::ToolTipRole);
        extra.push_back(port.number);
    }
    m_controller.setExtraPorts(std::move(extra));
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

    m_controller.load();
}

Form2::~Form2() = default;

void Form2::setListIndex(int list, int index) {
    m_combo1[list]->setCurrentIndex(index);
}

int Form2::listIndex(int list) const {
    return m_combo1[list]->currentIndex();
}

void Form2::setListEnabled(int list, bool enabled) {
    m_combo1[list]->setEnabled(enabled);
}

void Form2::setOpenPortCaption(const QString& caption) {
    m_openPort->setText(caption);
}

void Form2::unload() {
    if (m_unloaded) return;
    m_unloading = true;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
    m_unloading = false;
    m_unloaded = true;
}

void Form2::closeEvent(QCloseEvent* event) {
    // The close box does nothing while the read after opening runs: the dialog is still on
    // the stack of that read.
    if (!m_unloading && m_controller.isReading()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace veltrane::ui::main
