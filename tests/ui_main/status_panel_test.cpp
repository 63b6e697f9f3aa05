// The status bar's first panel: the connection and the running drive command's progress,
// through the main window's and the connection dialog's controllers against the simulated
// drive on the virtual clock.

#include <gtest/gtest.h>

#include "main_fakes.h"
#include "parameters/qt_print.h"
#include "sim/drive_model.h"
#include "support/rig.h"
#include "ui/main/connection_controller.h"
#include "ui/main/main_window_controller.h"
#include "ui/main/status_panel.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::testing {
namespace {

using ui::main::ConnectionController;
using ui::main::MainWindowController;
using ui::main::MenuEntry;

TEST(StatusPanelText, NamesThePortItsDeviceAndTheLine) {
    const struct {
        int port;
        const char* device;
        const char* settings;
        QString expected;
    } cases[] = {
        {1, "/dev/ttyUSB0", "38400,n,8,2", QStringLiteral("COM1 \u2014 /dev/ttyUSB0, 38400 8N2")},
        {12, "/tmp/qz318", "38400,n,8,2", QStringLiteral("COM12 \u2014 /tmp/qz318, 38400 8N2")},
        // Windows: the device is the port's own name, said once.
        {5, "COM5", "38400,n,8,2", QStringLiteral("COM5, 38400 8N2")},
        // No device behind the number.
        {3, "", "38400,n,8,2", QStringLiteral("COM3, 38400 8N2")},
        {2, "/dev/ttyS1", "9600,e,7,1", QStringLiteral("COM2 \u2014 /dev/ttyS1, 9600 7E1")},
        // A kept network port: its name and address, the address said once.
        {1001, "tcp://127.0.0.1:4711", "38400,n,8,2",
         QStringLiteral("plant-7 \u2014 tcp://127.0.0.1:4711, 38400 8N2")},
        // Not of the usual shape: shown as it is rather than guessed at.
        {1, "/dev/ttyS0", "38400", QStringLiteral("COM1 \u2014 /dev/ttyS0, 38400")},
    };
    const std::vector<link::KeptPort> kept{
        {QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4711")}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::main::connectionText(link::portTitle(c.port, kept),
                                           QString::fromUtf8(c.device),
                                           QString::fromLatin1(c.settings)),
                  c.expected)
            << c.settings;
    }
}

const QString kLine = QStringLiteral("COM1 \u2014 /dev/ttyUSB0, 38400 8N2");

QStringList withProgress(const QString& connection, const QString& what, int from, int to,
                         int total) {
    QStringList texts;
    for (int i = from; i <= to; ++i) {
        texts << QStringLiteral("%1 \u00b7 %2 %3/%4").arg(connection, what).arg(i).arg(total);
    }
    return texts;
}

QString with(const QString& connection, const QString& progress) {
    return connection + QStringLiteral(" \u00b7 ") + progress;
}

struct StatusFixture {
    StatusFixture() {
        rig.drive.close();
        rig.app.link.BaudKilo = 0;
        main.setPortDescriber(
            [](int port) { return port == 1 ? QStringLiteral("/dev/ttyUSB0") : QString(); });
        main.load();
        rig.messages.onShow = [this](const ui::Message& m) {
            // What the panel said while the message was up.
            messagesWithStatus << m.text + QStringLiteral(" | ") + main.status().text();
        };
        // A pulled adapter reaches the main window from the event loop, as the port's signal.
        rig.clock.everyEvents([this] {
            if (rig.drive.vanished() && !lostReported) {
                lostReported = true;
                main.portLost(QStringLiteral("Input/output error"));
            }
        });
    }

    void openPortClick() {
        dialogView = std::make_unique<FakeConnectionView>(log);
        dialog =
            std::make_unique<ConnectionController>(rig.context(), *dialogView, main, main.commands());
        dialog->load();
        dialog->openPortClick();
        rig.clock.runPosted();
    }

    Rig rig;
    EventLog log;
    FakeMainWindowView view{log};
    MainWindowController main{rig.context(), view};
    std::unique_ptr<FakeConnectionView> dialogView;
    std::unique_ptr<ConnectionController> dialog;
    QStringList messagesWithStatus;
    bool lostReported = false;
};

// One row per situation: what the panel says from the start of the action to its end, and
// what it said while each message was up.
TEST(StatusPanel, FollowsTheConnectionAndTheRunningCommand) {
    const QString notConnected = QStringLiteral("Not connected");
    const QString lost = QStringLiteral("Connection lost");
    const QString checkConnection = QStringLiteral("Please check connection and restart!");
    struct Row {
        const char* name;
        sim::FaultConfig fault;  // the drive's behaviour from the action on (requests counted
                                 // from there)
        bool connectedFirst;     // the port is open before the action
        std::function<void(StatusFixture&)> action;
        QStringList texts;
        QStringList messages;
    };
    const auto open = [](StatusFixture& f) { f.openPortClick(); };
    const auto choose = [](MenuEntry entry) {
        return [entry](StatusFixture& f) {
            f.main.choose(entry);
            f.rig.clock.runPosted();
        };
    };
    const Row rows[] = {
        {"connect",
         {},
         false,
         open,
         QStringList{notConnected, kLine} +
             withProgress(kLine, QStringLiteral("Reading parameters"), 1, 16, 16) +
             QStringList{kLine},
         {}},
        {"read that stops at register 64",
         {sim::Fault::SilentFromRegister, 64},
         false,
         open,
         QStringList{notConnected, kLine} +
             withProgress(kLine, QStringLiteral("Reading parameters"), 1, 5, 16) +
             QStringList{kLine},
         {checkConnection + QStringLiteral(" | ") +
          with(kLine, QStringLiteral("Reading parameters 5/16"))}},
        {"save",
         {},
         true,
         choose(MenuEntry::SaveToDrive),
         withProgress(kLine, QStringLiteral("Writing"), 1, 16, 17) +
             QStringList{with(kLine, QStringLiteral("Committing to EEPROM")), kLine},
         {QStringLiteral("Download successfully! | ") + kLine}},
        {"restore",
         {},
         true,
         choose(MenuEntry::RestoreFactorySetting),
         withProgress(kLine, QStringLiteral("Writing"), 1, 16, 16) +
             QStringList{with(kLine, QStringLiteral("Committing to EEPROM")), kLine},
         {QStringLiteral("Are you sure to continue? | ") + kLine,
          QStringLiteral("Restore factory setting successfully. | ") + kLine}},
        {"lost line during a read",
         {sim::Fault::Vanish, 0, 0, 6},
         true,
         choose(MenuEntry::ReadDriveSetting),
         withProgress(kLine, QStringLiteral("Reading parameters"), 1, 7, 16) +
             QStringList{with(lost, QStringLiteral("Reading parameters 7/16")), lost},
         // The read stops without a message of its own: the loss is told once.
         {QStringLiteral("The connection to the drive was lost; \"Read Drive Setting\" "
                         "stopped there. | ") +
          lost}},
        {"close", {}, true, [](StatusFixture& f) { f.openPortClick(); }, {notConnected}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StatusFixture f;
        if (row.connectedFirst) {
            f.openPortClick();
            ASSERT_EQ(f.view.statusTexts.last(), kLine);
            f.view.statusTexts.clear();
            f.messagesWithStatus.clear();
        }
        sim::FaultConfig fault = row.fault;
        // The drive counts requests from its power-on; the row counts from the action.
        fault.afterRequests += f.rig.drive.model().requestsReceived();
        f.rig.drive.setFault(fault);
        row.action(f);
        EXPECT_EQ(f.view.statusTexts, row.texts);
        EXPECT_EQ(f.messagesWithStatus, row.messages);
    }
}

// A line that repeats our requests is named from the first reply on, until the port closes.
TEST(StatusPanel, NamesAnEchoingLineOnceTheConnectionHasLearntIt) {
    StatusFixture f;
    f.rig.drive.setEcho({true, 0});
    f.openPortClick();
    const QString echoing = kLine + QStringLiteral(", echoing line (two-wire RS-485)");
    EXPECT_EQ(f.view.statusTexts.last(), echoing);
    EXPECT_TRUE(
        f.view.statusTexts.contains(with(kLine, QStringLiteral("Reading parameters 1/16"))));
    EXPECT_TRUE(
        f.view.statusTexts.contains(with(echoing, QStringLiteral("Reading parameters 2/16"))));
    EXPECT_TRUE(f.messagesWithStatus.isEmpty());

    f.openPortClick();  // Close
    f.rig.drive.setEcho({});
    f.openPortClick();
    EXPECT_EQ(f.view.statusTexts.last(), kLine) << "another adapter, learnt anew";
}

TEST(StatusPanel, LampKeepsItsPicturesWhileThePanelTalks) {
    StatusFixture f;
    f.openPortClick();
    f.rig.lamp.pictures.clear();
    f.main.choose(MenuEntry::SaveToDrive);
    // Seventeen writes, each "\lamp02.bmp" then "\lamp01.bmp".
    ASSERT_EQ(f.rig.lamp.pictures.size(), 34U);
    for (std::size_t i = 0; i < f.rig.lamp.pictures.size(); ++i) {
        EXPECT_EQ(f.rig.lamp.pictures[i], i % 2 == 0 ? ui::kLampBusy : ui::kLampIdle) << i;
    }
}

}  // namespace
}  // namespace veltrane::testing

namespace veltrane::testing {
namespace {

struct RecordingStatusView final : ui::main::StatusPanelView {
    void setStatusText(const QString& text) override { this->text = text; }
    void setStatusTip(const QString& tip) override { this->tip = tip; }
    QString text;
    QString tip;
};

// An adapter that still holds each reply: said after "fast link", how to lower it in the
// tooltip; nothing once the fast link is off or the timer was lowered, and gone at disconnect.
TEST(StatusPanelText, AnAdapterThatHoldsRepliesIsSaidWithTheFastLink) {
    RecordingStatusView view;
    ui::main::StatusPanel panel(view);
    panel.connected(1, QStringLiteral("38400,n,8,2"));
    panel.setFastLink(true);
    link::AdapterLatency latency;
    latency.device = QStringLiteral("/dev/ttyUSB0");
    latency.hasTimer = true;
    latency.timerMs = 16;
    latency.timerFile = QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    latency.refusal = QStringLiteral("the driver refused low-latency mode");
    panel.setAdapterLatency(latency);
    EXPECT_EQ(view.text, QStringLiteral("COM1, 38400 8N2, fast link, adapter holds replies 16 ms"));
    EXPECT_TRUE(view.tip.startsWith(
        "the adapter holds each reply up to 16 ms; to lower it: echo 1 | sudo tee "
        "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"))
        << view.tip.toStdString();

    panel.setFastLink(false);
    EXPECT_EQ(view.text, QStringLiteral("COM1, 38400 8N2"));

    panel.setFastLink(true);
    latency.lowered = true;
    latency.refusal.clear();
    panel.setAdapterLatency(latency);
    EXPECT_EQ(view.text, QStringLiteral("COM1, 38400 8N2, fast link"));
    EXPECT_TRUE(view.tip.isEmpty());

    latency.lowered = false;
    panel.setAdapterLatency(latency);
    panel.disconnected();
    EXPECT_EQ(view.text, QString(ui::main::kNotConnected) + ", fast link");
    EXPECT_TRUE(view.tip.isEmpty());
}

}  // namespace
}  // namespace veltrane::testing
