// The connection dialog's "Net…" on the real widgets under the offscreen platform: a
// network port added there is listed after the serial ports and kept across a new dialog; a
// malformed address is refused with the command line's reason and nothing is kept.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

#include "link/network_address.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/network_ports_dialog.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::NetworkPortsDialog;

// The settings the network ports are kept in, made before the window that refers to them.
struct KeptPortsFile {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat};
    link::KeptPorts kept{settings};
};

struct NetworkPortsWindow : ::testing::Test, KeptPortsFile, MainWindowRig {
    NetworkPortsWindow() {
        window.setPortDescriber([](int) { return QString(); });
        window.setKeptPorts(&kept);
        window.show();
    }
    ui::main::Form2* dialog() {
        window.controller().choose(MenuEntry::ConnectToDerive);
        return window.connectionDialog();
    }
    NetworkPortsDialog* editor(ui::main::Form2* form) {
        form->networkPorts()->click();
        return form->findChild<NetworkPortsDialog*>();
    }
    static QStringList entries(ui::main::Form2* form) {
        QStringList texts;
        for (int row = 0; row < form->combo1(0)->count(); ++row) {
            texts << form->combo1(0)->itemText(row);
        }
        return texts;
    }
};

TEST_F(NetworkPortsWindow, AnAddedPortIsListedAfterTheSerialPortsKeptAndOpensByItsNumber) {
    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->networkPorts(), nullptr);
    EXPECT_EQ(form->networkPorts()->text(), QStringLiteral("Net\u2026"));
    EXPECT_EQ(form->combo1(0)->count(), 12) << "the design's twelve entries, nothing kept yet";

    NetworkPortsDialog* ports = editor(form);
    ASSERT_NE(ports, nullptr);
    EXPECT_TRUE(ports->isVisible());
    EXPECT_EQ(ports->windowTitle(), QStringLiteral("Network Ports"));
    ports->nameBox()->setText(QStringLiteral("plant-7"));
    ports->addressBox()->setText(QStringLiteral("tcp://127.0.0.1:4001"));
    ports->addButton()->click();
    EXPECT_EQ(ports->reasonLabel()->text(), QString());
    ASSERT_EQ(ports->portList()->count(), 1);
    EXPECT_EQ(ports->portList()->item(0)->text(), QStringLiteral("1001  plant-7  tcp://127.0.0.1:4001"));
    ports->reject();

    // Listed after the twelve at once, with the number for the command line.
    QStringList expected;
    for (int n = 1; n <= 12; ++n) expected << QStringLiteral("COM%1").arg(n);
    const QString entry = QStringLiteral("plant-7 \u2014 tcp://127.0.0.1:4001");
    EXPECT_EQ(entries(form), expected + QStringList{entry});
    EXPECT_EQ(form->combo1(0)->itemData(12, Qt::ToolTipRole).toString(),
              QStringLiteral("tcp://127.0.0.1:4001 (--port 1001 on the command line)"));
    EXPECT_EQ(form->combo1(0)->currentIndex(), 0) << "COM1 stays chosen";

    // Kept: a new dialog lists it too, and the settings file holds it.
    form->unload();
    ui::main::Form2* again = dialog();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, form);
    EXPECT_EQ(entries(again), expected + QStringList{entry});
    EXPECT_EQ(again->combo1(0)->currentText(), QStringLiteral("COM1"));
    QSettings reread(folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    ASSERT_EQ(link::KeptPorts(reread).list().size(), 1u);

    // Choosing it and Open: the port opens by the kept port's number.
    again->combo1(0)->setCurrentIndex(12);
    Q_EMIT again->combo1(0)->activated(12);
    EXPECT_EQ(rig.app.link.PortNumber, 1001);
    again->openPort()->click();
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(rig.app.link.PortNumber, 1001);
    // The status bar names it as the user did, with its address.
    auto* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("plant-7 \u2014 tcp://127.0.0.1:4001, 38400 8N2"));

    // Loaded again while it is open: the disabled list shows it, not COM1.
    ui::main::Form2* open = dialog();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->combo1(0)->currentText(), entry);
    EXPECT_FALSE(open->combo1(0)->isEnabled());
    EXPECT_EQ(open->openPort()->text(), QStringLiteral("Close"));
    EXPECT_EQ(rig.app.link.PortNumber, 1001);
}

// The port box is as wide as its longest entry: a long kept name and its address are shown
// whole, and "Find" stays right of the box, inside the dialog.
TEST_F(NetworkPortsWindow, ThePortBoxShowsALongKeptNameWhole) {
    ASSERT_EQ(kept.add({QStringLiteral("wrong-certificate-plant-7"),
                        QStringLiteral("tcp+tls://plant-7.example.net:4001")}),
              QString());
    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);
    QComboBox* box = form->combo1(0);
    const int row = box->count() - 1;
    const QString text = box->itemText(row);
    EXPECT_EQ(text, QStringLiteral("wrong-certificate-plant-7 \u2014 tcp+tls://plant-7.example.net:4001"));
    box->setCurrentIndex(row);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(text), field.width()) << field.width();
    EXPECT_EQ(box->fontMetrics().elidedText(text, Qt::ElideRight, field.width()), text);
    EXPECT_GT(form->findDrive()->geometry().left(), box->geometry().right());
    EXPECT_LE(form->findDrive()->geometry().right(), form->width());
}

TEST_F(NetworkPortsWindow, AMalformedAddressIsRefusedWithTheCommandLinesReason) {
    ui::main::Form2* form = dialog();
    NetworkPortsDialog* ports = editor(form);
    ASSERT_NE(ports, nullptr);
    for (const char* text : {"tcp://127.0.0.1", "rfc2217://plant-7:70000", "ftp://plant-7:21"}) {
        QString reason;
        ASSERT_FALSE(link::parseNetworkAddress(QString::fromLatin1(text), &reason));
        ports->nameBox()->setText(QStringLiteral("plant-7"));
        ports->addressBox()->setText(QString::fromLatin1(text));
        ports->addButton()->click();
        EXPECT_EQ(ports->reasonLabel()->text(), reason) << text;
        EXPECT_TRUE(ports->reasonLabel()->isVisible());
        EXPECT_EQ(ports->portList()->count(), 0) << text;
    }
    // A bad fingerprint is refused before anything else is looked at.
    ports->addressBox()->setText(QStringLiteral("tcp+tls://127.0.0.1:4001"));
    ports->pinBox()->setText(QStringLiteral("AB:CD"));
    ports->addButton()->click();
    EXPECT_TRUE(ports->reasonLabel()->text().startsWith(QStringLiteral("The fingerprint ")))
        << ports->reasonLabel()->text().toStdString();
    EXPECT_TRUE(kept.list().empty());

    // Put right, the port is kept; then changed and removed through the same dialog.
    ports->pinBox()->clear();
    ports->addButton()->click();
    ASSERT_EQ(ports->portList()->count(), 1);
    EXPECT_EQ(ports->reasonLabel()->text(), QString());
    ports->portList()->setCurrentRow(0);
    ports->addressBox()->setText(QStringLiteral("rfc2217+tls://127.0.0.1:4002"));
    ports->caFileBox()->setText(QStringLiteral("/etc/veltrane/plant-ca.pem"));
    ports->changeButton()->click();
    ASSERT_EQ(kept.list().size(), 1u);
    EXPECT_EQ(kept.list()[0].address, QStringLiteral("rfc2217+tls://127.0.0.1:4002"));
    EXPECT_EQ(kept.list()[0].tls.caFile, QStringLiteral("/etc/veltrane/plant-ca.pem"));
    ports->removeButton()->click();
    EXPECT_EQ(ports->portList()->count(), 0);
    EXPECT_TRUE(kept.list().empty());
    ports->reject();
    EXPECT_EQ(form->combo1(0)->count(), 12);
}

// A settings file edited by hand: the connection dialog and "Network Ports" show what of it
// was not read and why a port with a pin that is no fingerprint is not used, where they show
// a port's other reasons (the port's own Open refuses it: KeptPortsStore's tests).
TEST_F(NetworkPortsWindow, AHugeCountAndAMalformedPinAreShownWhereTheKeptPortsAre) {
    settings.setValue(QStringLiteral("networkPorts/size"), 2000000000);
    settings.setValue(QStringLiteral("networkPorts/1/name"), QStringLiteral("plant-7"));
    settings.setValue(QStringLiteral("networkPorts/1/address"),
                      QStringLiteral("rfc2217+tls://127.0.0.1:4001"));
    settings.setValue(QStringLiteral("networkPorts/1/tlsPin"), QStringLiteral("DE:AD:BE:EF"));
    const QString refused = QStringLiteral(
        "The network port plant-7 (1001) is not used: its pinned fingerprint \"DE:AD:BE:EF\" is "
        "no SHA-256 fingerprint: it has 8 hex digits, not 64.");
    const QString ignored = QStringLiteral(
        "The settings name 2000000000 network ports; the first 99 are read, the rest is ignored "
        "(%1).")
                                .arg(settings.fileName());
    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);
    const QStringList texts = entries(form);
    const int row = static_cast<int>(texts.indexOf(QStringLiteral("plant-7 \u2014 rfc2217+tls://127.0.0.1:4001")));
    ASSERT_GE(row, 0) << texts.join(',').toStdString();
    EXPECT_EQ(texts.size(), row + 1);
    EXPECT_TRUE(form->combo1(0)->itemData(row, Qt::ToolTipRole).toString().endsWith(refused))
        << form->combo1(0)->itemData(row, Qt::ToolTipRole).toString().toStdString();
    EXPECT_TRUE(form->networkPorts()->toolTip().endsWith(ignored))
        << form->networkPorts()->toolTip().toStdString();

    NetworkPortsDialog* ports = editor(form);
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->reasonLabel()->text(), ignored);
    ports->portList()->setCurrentRow(0);
    EXPECT_EQ(ports->pinBox()->text(), QStringLiteral("DE:AD:BE:EF"));
    EXPECT_EQ(ports->reasonLabel()->text(), ignored + QLatin1Char('\n') + refused);
    EXPECT_EQ(ports->portList()->item(0)->toolTip(), refused);
    ports->reject();
}

}  // namespace
}  // namespace veltrane::testing
