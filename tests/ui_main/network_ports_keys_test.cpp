// "Network Ports" on the real widgets under the offscreen platform, through the keyboard as a
// user types into it: the extra reply wait of a kept port.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "link/kept_ports.h"
#include "ui/main/network_ports_dialog.h"

namespace veltrane::testing {
namespace {

using ui::main::NetworkPortsDialog;

struct NetworkPortsKeys : ::testing::Test {
    QString file() const { return folder.filePath(QStringLiteral("Veltrane.conf")); }
    QTemporaryDir folder;
    QSettings settings{file(), QSettings::IniFormat};
    link::KeptPorts kept{settings};
    NetworkPortsDialog dialog{kept};
};

// The extra reply wait: reached by its access key (no other control of the dialog has it),
// typed in, kept with the port in the settings, shown again when the port is chosen and put
// back to none by Change.
TEST_F(NetworkPortsKeys, AnExtraReplyWaitTypedInIsKeptWithThePort) {
    NetworkPortsDialog* ports = &dialog;
    ports->show();
    ports->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ports));
    QSpinBox* wait = ports->replyWaitBox();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->value(), 0);
    EXPECT_EQ(wait->maximum(), 60000);
    QStringList captions;
    for (const QLabel* label : ports->findChildren<QLabel*>()) captions << label->text();
    for (const QPushButton* button : ports->findChildren<QPushButton*>())
        captions << button->text();
    EXPECT_EQ(captions.filter(QStringLiteral("Extra reply &wait (ms):")).size(), 1);
    EXPECT_EQ(captions.filter(QStringLiteral("&w"), Qt::CaseInsensitive).size(), 1)
        << captions.join('|').toStdString();

    ports->nameBox()->setText(QStringLiteral("plant-7"));
    ports->addressBox()->setText(QStringLiteral("tcp://10.0.0.7:4001"));
    ports->nameBox()->setFocus();
    QTest::keyClick(ports, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), wait);
    QTest::keyClick(wait, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(wait, QStringLiteral("1500"));
    ports->addButton()->click();
    EXPECT_EQ(ports->reasonLabel()->text(), QString());
    ASSERT_EQ(kept.list().size(), 1u);
    EXPECT_EQ(kept.list()[0].replyWaitMs, 1500u);
    QSettings reread(file(), QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("networkPorts/1/replyWaitMs")).toString(), "1500");

    // A second port without one; choosing the first shows its wait again.
    ports->nameBox()->setText(QStringLiteral("bench"));
    ports->addressBox()->setText(QStringLiteral("tcp://127.0.0.1:4001"));
    wait->setValue(0);
    ports->addButton()->click();
    ASSERT_EQ(kept.list().size(), 2u);
    EXPECT_EQ(kept.list()[1].replyWaitMs, 0u);
    ports->portList()->setCurrentRow(0);
    EXPECT_EQ(wait->value(), 1500);
    ports->portList()->setCurrentRow(1);
    EXPECT_EQ(wait->value(), 0);
    ports->portList()->setCurrentRow(0);
    wait->setValue(0);
    ports->changeButton()->click();
    EXPECT_EQ(kept.list()[0].replyWaitMs, 0u);
    ports->reject();
}

}  // namespace
}  // namespace veltrane::testing
