// "Find" in the real connection dialog (offscreen) over kept network ports through ser2net in
// front of veltrane-sim, in real time: a TLS port trusted by its CA file with a client
// certificate, one trusted by a pinned fingerprint, and two kept ports that name one server,
// each asked with its own TLS settings and the two of one server one after the other.

#include <memory>
#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "device_server/ser2net_rig.h"
#include "device_server/tls_files.h"
#include "link/qt_wait_host.h"
#include "link/tls_check.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"

namespace veltrane::testing {
namespace {

QString loopback(const char* scheme, quint16 port) {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
}

TEST(FindOverKeptPorts, EachKeptPortIsAskedWithItsOwnTlsAndOneServerAPortAtATime) {
    if (cliIsWindows()) GTEST_SKIP() << "the windows run on this system only";
    TlsFiles files;
    ASSERT_TRUE(files.ok()) << files.why().toStdString();
    std::vector<std::unique_ptr<SimOnPty>> drives;
    for (int i = 0; i < 3; ++i) {
        drives.push_back(std::make_unique<SimOnPty>(QStringList{QStringLiteral("--steady")}));
        ASSERT_FALSE(drives.back()->device().isEmpty());
    }
    Ser2net server;
    const QStringList authority{QStringLiteral("authdir: %1").arg(files.authDirectory())};
    const quint16 withCertificate =
        server.add(files.accepter(QStringLiteral("server"), true), drives[0]->device(),
                   QStringLiteral("38400n82"), authority);
    const quint16 pinned = server.add(files.accepter(QStringLiteral("server"), false),
                                      drives[1]->device(), QStringLiteral("38400n82"), authority);
    const quint16 shared =
        server.add(QStringLiteral("tcp"), drives[2]->device(), QStringLiteral("38400n82"));
    if (!server.start()) GTEST_SKIP() << "ser2net without ssl: " << server.why().toStdString();

    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    link::KeptPorts kept(settings);
    link::TlsSettings caAndCertificate;
    caAndCertificate.caFile = files.path("ca.crt");
    caAndCertificate.certificateFile = files.path("client.crt");
    caAndCertificate.keyFile = files.path("client.key");
    link::TlsSettings pin;
    pin.pinnedSha256 = link::parseSha256Fingerprint(files.fingerprint("server")).value_or(QByteArray());
    ASSERT_EQ(pin.pinnedSha256.size(), 32);
    ASSERT_EQ(kept.add({QStringLiteral("ca-and-cert"), loopback("tcp+tls", withCertificate),
                        caAndCertificate}),
              QString());
    ASSERT_EQ(kept.add({QStringLiteral("pinned"), loopback("tcp+tls", pinned), pin}), QString());
    ASSERT_EQ(kept.add({QStringLiteral("plant-7"), loopback("tcp", shared), {}}), QString());
    ASSERT_EQ(kept.add({QStringLiteral("plant-7-spare"), loopback("tcp", shared), {}}), QString());

    MainWindowRig rig;
    link::QtWaitHost host;
    // No serial device behind the twelve numbers and none past them: only the kept ports.
    rig.window.setPortDescriber([](int) { return QString(); },
                                [] { return std::vector<link::NumberedPort>{}; });
    rig.window.setKeptPorts(&kept);
    rig.window.setPortProber(ui::main::keptPortProber(host, &kept));
    rig.window.show();
    rig.choose(ui::main::MenuEntry::ConnectToDerive);
    ui::main::Form2* form = rig.window.connectionDialog();
    ASSERT_NE(form, nullptr);
    QComboBox* ports = form->combo1(0);
    ASSERT_EQ(ports->count(), 16);

    form->findDrive()->click();
    EXPECT_TRUE(rig.rig.messages.shown.empty()) << "the drive was found";
    const QString answers = QStringLiteral("\nthe drive answers (register 0 = 1000)");
    for (int row = 12; row < 16; ++row) {
        const QString tip = ports->itemData(row, Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.endsWith(answers)) << ports->itemText(row).toStdString() << ": "
                                           << tip.toStdString();
    }
    EXPECT_EQ(ports->currentIndex(), 12) << "the first port where the drive answers";
    EXPECT_EQ(form->findDrive()->toolTip(),
              QStringLiteral("The drive answers on ca-and-cert \u2014 %1")
                  .arg(loopback("tcp+tls", withCertificate)));
    EXPECT_EQ(rig.rig.app.link.PortNumber, 1001);
}

}  // namespace
}  // namespace veltrane::testing
