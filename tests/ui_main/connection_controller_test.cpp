// The connection dialog's controller against a fake dialog, the main window's controller
// and the simulated drive.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "link/frame_trace.h"
#include "main_fakes.h"
#include "support/rig.h"
#include "ui/main/connection_controller.h"
#include "ui/main/main_window_controller.h"
#include "ui/toolkit/link_messages.h"

namespace veltrane::testing {
namespace {

using ui::main::ConnectionController;
using ui::main::kBaudList;
using ui::main::kPortList;
using ui::main::MainWindowController;
using ui::main::MenuEntry;

// Clicks through the connection dialog's controller and checks what reaches the port, the shared
// application state, both windows and the messages. Most tests use a fixture with a simulated
// drive on a virtual clock; the tests of refused ports build their own objects around a port that
// does not open. An action scheduled on the clock runs while openPortClick is still reading the
// drive, which is how a test looks at or disturbs a read halfway. Work held back until after the
// click runs when the test calls runPosted. In the fixture, loadDialog has to come before any
// click, since it creates the dialog.
const QString kComNotFound =
    QStringLiteral("Com Not found! Please confirm connection and reconnect!");

// Asks whether every drive command is in the given state. With false it means that all of them are
// off, which is stricter than "not all are on".
bool allDriveCommands(const FakeMainWindowView& view, bool enabled) {
    for (MenuEntry entry : ui::main::driveCommands()) {
        if (view.enabled.at(entry) != enabled) return false;
    }
    return true;
}

// The constructor brings the application to its starting state before the main window loads. The
// dialog is left out, so that a test can prepare the drive first.
struct ConnectionFixture : ::testing::Test {
    ConnectionFixture() {
        // The program starts with the port closed and no baud rate.
        rig.drive.close();
        rig.app.link.BaudKilo = 0;
        main.load();
    }

    // Loading the dialog again makes a new controller over a fresh dialog.
    ConnectionController& loadDialog() {
        // The view is new as well, so its caption, lists and unload count start afresh. The log,
        // the main window and the port carry over from the previous dialog.
        dialogView = std::make_unique<FakeConnectionView>(log);
        dialog =
            std::make_unique<ConnectionController>(rig.context(), *dialogView, main, main.commands());
        dialog->load();
        return *dialog;
    }

    // The index counts from zero, the ports from one: index 4 is port 5. combo1Click is told the
    // list but not the index, so the index has to be set first.
    void choosePort(int index) {
        dialogView->setListIndex(kPortList, index);
        dialog->combo1Click(kPortList);
    }

    // Members are built in this order, and the later ones take the earlier ones: the log goes into
    // the view, and the rig and the view into the main controller. Keep the order when adding a
    // member.
    Rig rig;
    EventLog log;
    FakeMainWindowView mainView{log};
    MainWindowController main{rig.context(), mainView};
    std::unique_ptr<FakeConnectionView> dialogView;
    std::unique_ptr<ConnectionController> dialog;
};

TEST(BaudKilo, IsTheLeadingNumberDividedByAThousand) {
    // Whole-number division drops the rest: 9600 gives 9 and 999 gives 0. Text without a leading
    // number gives 0 as well.
    const struct {
        const char* settings;
        int kilo;
    } cases[] = {
        {"38400,n,8,2", 38}, {"19200,n,8,2", 19}, {"9600,n,8,2", 9},
        {"999,n,8,2", 0},    {",n,8,2", 0},       {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::main::baudKiloFromSettings(QString::fromLatin1(c.settings)), c.kilo)
            << c.settings;
    }
}

TEST_F(ConnectionFixture, FirstOpeningShowsCom1And38400AndOpenReadsTheSet) {
    loadDialog();
    EXPECT_EQ(dialogView->index[kPortList], 0);
    EXPECT_EQ(dialogView->index[kBaudList], 2);
    EXPECT_TRUE(dialogView->listEnabled[kPortList]);
    EXPECT_FALSE(dialogView->listEnabled[kBaudList]);
    EXPECT_EQ(dialogView->caption, QStringLiteral("Open"));
    EXPECT_EQ(rig.app.link.PortNumber, 1);
    EXPECT_EQ(rig.app.link.PortSettings, QStringLiteral("38400,n,8,2"));

    // Set before the port opens, so the read brings these values back. The two show different
    // conversions: 1034 in register 31 arrives as 1.01, while 16 in register 32 arrives unchanged.
    rig.drive.model().setReg(31, 1034);
    rig.drive.model().setReg(32, 16);
    bool busyDuringRead = false;
    bool commandsOnDuringRead = false;
    // One second on the virtual clock falls within the read. The flags are stored here and checked
    // afterwards, because the hourglass is gone again once the click returns.
    rig.clock.at(rig.clock.nowUs() + 1'000'000, [&] {
        busyDuringRead = dialogView->busy.busy;
        commandsOnDuringRead = allDriveCommands(mainView, true);
    });
    dialog->openPortClick();

    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(rig.drive.lastOpenedPort(), 1);
    EXPECT_EQ(rig.drive.lastSettings(), QStringLiteral("38400,n,8,2"));
    EXPECT_EQ(rig.app.link.BaudKilo, 38);
    EXPECT_EQ(dialogView->caption, QStringLiteral("Close"));
    EXPECT_FALSE(dialogView->listEnabled[kPortList]);
    EXPECT_TRUE(allDriveCommands(mainView, true));
    EXPECT_TRUE(busyDuringRead) << "the hourglass covers the dialog during the read";
    EXPECT_TRUE(commandsOnDuringRead) << "the drive commands are on before the read";
    // The sixteen registers, one read each, in the set's order.
    const auto requests = rig.drive.requests();
    ASSERT_EQ(requests.size(), 16u);
    // Only the first six bytes are compared. 0x1F is 31, the register set above; as the third
    // request it fills DriveParameters[2].
    EXPECT_EQ(link::toHex(link::Bytes(requests[2].begin(), requests[2].begin() + 6)),
              "01 03 00 1F 00 01");
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[2], 1.01F);
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[3], 16.0F);
    // The order matters: the hourglass is taken away before the dialog unloads, and the dialog
    // unloads once.
    EXPECT_EQ(log.events, (QStringList{"busy", "normal", "unload"}));
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(ConnectionFixture, Com5OpensPortFiveWithTheSameSettings) {
    loadDialog();
    choosePort(4);
    // The number changes with the choice in the list, before the port is opened.
    EXPECT_EQ(rig.app.link.PortNumber, 5);
    dialog->openPortClick();
    EXPECT_EQ(rig.drive.lastOpenedPort(), 5);
    EXPECT_EQ(rig.drive.lastSettings(), QStringLiteral("38400,n,8,2"));
    EXPECT_EQ(dialogView->unloads, 1);
}

TEST_F(ConnectionFixture, APortThatDoesNotExistWarnsAndChangesNothing) {
    // The system's text is expected in the detail only; the message text stays the general one.
    rig.drive.setOpenFailure(QStringLiteral("/dev/ttyUSB7: No such file or directory"));
    loadDialog();
    dialog->openPortClick();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    const ui::Message& m = rig.messages.shown[0];
    EXPECT_EQ(m.text, kComNotFound);
    EXPECT_EQ(m.title, QStringLiteral("Com Err!"));
    EXPECT_EQ(m.icon, ui::MessageIcon::Warning);
    EXPECT_EQ(m.buttons, ui::MessageButtons::Ok);
    EXPECT_EQ(m.detail, QStringLiteral("/dev/ttyUSB7: No such file or directory"));
    EXPECT_FALSE(rig.drive.isOpen());
    EXPECT_EQ(dialogView->caption, QStringLiteral("Open"));
    EXPECT_TRUE(dialogView->listEnabled[kPortList]);
    EXPECT_EQ(dialogView->unloads, 0) << "the dialog stays";
    EXPECT_TRUE(allDriveCommands(mainView, false));
    // The rate is still the fixture's 0, so a failed opening must not store the 38 that a
    // successful one does.
    EXPECT_EQ(rig.app.link.BaudKilo, 0);
    EXPECT_TRUE(rig.drive.requests().empty());
}

// A port that refuses with a reason and a hint: both reach the message's detail text.
class RefusingPort final : public link::SerialPort {
public:
    // Filled in by the test before the click and returned by each open. As isOpen stays false, the
    // controller sees a closed port before and after the attempt.
    link::OpenResult result;
    link::OpenResult open(int, const QString&) override { return result; }
    void close() override {}
    bool isOpen() const override { return false; }
    void discardOutput() override {}
    void discardInput() override {}
    int bytesWaiting() override { return 0; }
    link::Bytes readAll() override { return {}; }
    void write(const link::Bytes&) override {}
};

TEST(ConnectionRefused, TheReasonAndTheHintAreTheDetailText) {
    // Reason and hint are joined by an empty line. Without a hint the detail is the reason alone,
    // with no line breaks left at its end.
    const struct {
        QString reason;
        QString hint;
        QString detail;
    } cases[] = {
        {"/dev/ttyUSB0: Permission denied", "Add your user to the 'dialout' group.",
         "/dev/ttyUSB0: Permission denied\n\nAdd your user to the 'dialout' group."},
        {"/dev/ttyUSB0: Device or resource busy", "Another program may hold the port.",
         "/dev/ttyUSB0: Device or resource busy\n\nAnother program may hold the port."},
        {"There is no serial device for COM4.", "", "There is no serial device for COM4."},
    };
    for (const auto& c : cases) {
        // Everything is built anew for each case, so the count of one message below belongs to
        // this case alone.
        parameters::AppState app;
        link::VirtualClock clock;
        RefusingPort port;
        port.result = {false, c.reason, c.hint};
        RecordingMessages messages;
        RecordingLamp lamp;
        veltrane::ui::LinkMessages messagesListener{messages, lamp};
        link::DriveLink link(app.link, port, clock, messagesListener);
        EventLog log;
        FakeMainWindowView mainView(log);
        ui::ToolWindows windows;
        MainWindowController main(ui::UiContext{app, link, messages, lamp, windows}, mainView);
        FakeConnectionView view(log);
        ConnectionController dialog(ui::UiContext{app, link, messages, lamp, windows}, view, main,
                                    main.commands());
        dialog.load();
        dialog.openPortClick();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kComNotFound);
        EXPECT_EQ(messages.shown[0].detail, c.detail);
    }
}

// The port that opens by name (LinePort) adds what the system tells about the device: a port
// another program holds is reported as such, with the program, and the dialout advice is not
// given to a user who has access.
TEST(ConnectionRefused, APortAnotherProgramHoldsIsReportedWithTheProgram) {
    const QString dialoutHint = QStringLiteral(
        "Permission denied: add your user to the 'dialout' group (sudo usermod -aG dialout "
        "$USER) and log in again, or close the program that holds the port.");
    // With a known holder, the text names the chosen port and the program. With an empty holder,
    // the general text stays. In both cases the detail is the port's own message with a capital
    // first letter: "cannot open" becomes "Cannot open".
    const struct {
        QString holder;
        QString message;
        QString text;
        QString detail;
    } cases[] = {
        {"process 4711 (minicom)",
         "cannot open /dev/ttyUSB0: it is in use by process 4711 (minicom).",
         "COM3 is in use by process 4711 (minicom). Close that program, then open the port "
         "again.",
         "Cannot open /dev/ttyUSB0: it is in use by process 4711 (minicom)."},
        {"",
         "cannot open /dev/ttyUSB0: Permission error while locking the device. Another program "
         "may hold the port.",
         kComNotFound,
         "Cannot open /dev/ttyUSB0: Permission error while locking the device. Another program "
         "may hold the port."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        parameters::AppState app;
        link::VirtualClock clock;
        RefusingPort port;
        // The reason and the dialout hint are supplied too, to show that a message from the port
        // takes their place in the detail.
        port.result = {false, "/dev/ttyUSB0: Permission error while locking the device",
                       dialoutHint};
        port.result.holder = c.holder;
        port.result.message = c.message;
        RecordingMessages messages;
        RecordingLamp lamp;
        veltrane::ui::LinkMessages messagesListener{messages, lamp};
        link::DriveLink link(app.link, port, clock, messagesListener);
        EventLog log;
        FakeMainWindowView mainView(log);
        ui::ToolWindows windows;
        MainWindowController main(ui::UiContext{app, link, messages, lamp, windows}, mainView);
        FakeConnectionView view(log);
        ConnectionController dialog(ui::UiContext{app, link, messages, lamp, windows}, view, main,
                                    main.commands());
        dialog.load();
        // Index 2 is port 3, the "COM3" that the first case expects in its text.
        view.index[ui::main::kPortList] = 2;  // "COM3"
        dialog.combo1Click(ui::main::kPortList);
        dialog.openPortClick();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Com Err!"));
        EXPECT_EQ(messages.shown[0].icon, ui::MessageIcon::Warning);
        EXPECT_EQ(messages.shown[0].detail, c.detail);
        EXPECT_FALSE(messages.shown[0].detail.contains(QStringLiteral("dialout")));
    }
}

TEST_F(ConnectionFixture, APortWithNoDriveOpensTheReadFailsAndTheDialogCloses) {
    // The port itself opens and only the answers are missing. That is why the drive commands are
    // on although the read fails.
    rig.drive.setFault({sim::Fault::Silent});
    loadDialog();
    dialog->openPortClick();
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_TRUE(allDriveCommands(mainView, true));
    // Twelve attempts at the first register, then one message.
    EXPECT_EQ(rig.drive.requests().size(), 12u);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Please check connection and restart!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Com Error!"));
    EXPECT_TRUE(rig.app.link.CommFault);
    // The dialog closes here, unlike after a failed opening, where it stays for another try.
    EXPECT_EQ(dialogView->unloads, 1);
    EXPECT_FALSE(dialogView->busy.busy);
}

// The trace and the journal name the port each connection is on as the user named it: a kept
// network port by its name and address, a serial port by its number.
TEST_F(ConnectionFixture, TheTraceAndTheJournalNameThePortAsTheUserNamedIt) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kept.ini")), QSettings::IniFormat);
    link::KeptPorts kept(settings);
    // add answers with an empty text when the port was kept; any other text would end the test
    // here.
    ASSERT_EQ(kept.add({QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4711")}),
              QString());
    main.setKeptPorts(&kept);
    std::vector<std::string> lines;
    // The trace hands its lines to this vector, which is emptied for each case so that front() is
    // the first line of the present connection.
    link::FrameTrace trace([&lines](const std::string& line) { lines.push_back(line); });
    rig.link.setTrace(&trace);
    const struct {
        int port;
        const char* note;
        const char* journal;
    } cases[] = {
        {1001, "-- port plant-7 \u2014 tcp://127.0.0.1:4711, 38400,n,8,2",
         "Port plant-7 \u2014 tcp://127.0.0.1:4711\n"},
        {3, "-- port COM3, 38400,n,8,2", "Port COM3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        lines.clear();
        loadDialog();
        // Set after loading, so that it replaces whatever number the dialog chose; the kept port
        // 1001 is not picked from the list here.
        rig.app.link.PortNumber = static_cast<std::uint16_t>(c.port);
        dialog->openPortClick();
        ASSERT_TRUE(rig.drive.isOpen());
        ASSERT_FALSE(lines.empty());
        // Only the end of the line is compared, so whatever precedes the note does not matter.
        EXPECT_TRUE(QString::fromStdString(lines.front()).endsWith(QString::fromUtf8(c.note)))
            << lines.front();
        // The whole journal is compared: in the second case nothing of plant-7 may remain, so a
        // new connection has to start the journal afresh.
        EXPECT_EQ(main.journal().text(), QString::fromUtf8(c.journal));
        // A fresh dialog on an open port turns the same click into Close. The next case needs the
        // port closed again.
        loadDialog();
        dialog->openPortClick();
        ASSERT_FALSE(rig.drive.isOpen());
    }
    // The trace is a local object and the rig belongs to the fixture, which lives longer. The link
    // has to let go of the trace before the test ends.
    rig.link.setTrace(nullptr);
}

TEST_F(ConnectionFixture, ReopeningWhileConnectedOnCom3ShowsCom3AndCloseClosesCom3) {
    loadDialog();
    choosePort(2);
    dialog->openPortClick();
    ASSERT_EQ(rig.drive.lastOpenedPort(), 3);
    // Forgets the requests of the connection read, so that the empty list expected below speaks of
    // the closing alone.
    rig.drive.clearTraffic();

    loadDialog();
    EXPECT_EQ(dialogView->index[kPortList], 2) << "the open port, COM3";
    EXPECT_FALSE(dialogView->listEnabled[kPortList]);
    EXPECT_EQ(dialogView->caption, QStringLiteral("Close"));
    EXPECT_EQ(rig.app.link.PortNumber, 3);

    dialog->openPortClick();
    EXPECT_FALSE(rig.drive.isOpen());
    EXPECT_TRUE(allDriveCommands(mainView, false));
    EXPECT_EQ(dialogView->caption, QStringLiteral("Open"));
    EXPECT_TRUE(dialogView->listEnabled[kPortList]);
    // The view is a fresh one, so this counts the unload after Close and not the one after the
    // first opening.
    EXPECT_EQ(dialogView->unloads, 1);
    EXPECT_TRUE(rig.drive.requests().empty()) << "closing does not talk to the drive";

    // The choice of COM3 does not outlive the connection: without a new choice, the dialog opens
    // port 1.
    loadDialog();
    dialog->openPortClick();
    EXPECT_EQ(rig.drive.lastOpenedPort(), 1) << "the next Open uses port 1";
}

TEST_F(ConnectionFixture, CloseClickedDuringTheReadWaitsForTheReadToEnd) {
    loadDialog();
    bool portOpenWhenClicked = false;
    // Runs inside the outer openPortClick, 0.8 seconds into it. The port is open by then, so the
    // inner click means Close.
    rig.clock.at(rig.clock.nowUs() + 800'000, [&] {
        portOpenWhenClicked = rig.drive.isOpen();
        dialog->openPortClick();  // the button says "Close" by now
    });
    dialog->openPortClick();
    rig.clock.runPosted();  // the event loop, once the click has returned
    EXPECT_TRUE(portOpenWhenClicked);
    // All sixteen registers were requested, so the inner click only asked for the closing and did
    // not carry it out on the spot.
    EXPECT_EQ(rig.drive.requests().size(), 16u) << "the read was not cut short";
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_FALSE(rig.drive.isOpen()) << "the held-back Close ran after the read";
    EXPECT_TRUE(allDriveCommands(mainView, false));
    EXPECT_EQ(dialogView->caption, QStringLiteral("Open"));
}

// "Save To Drive" is enabled as soon as the port opens, so it can be chosen during the
// dialog's read; its writes follow the read instead of cutting into it.
TEST_F(ConnectionFixture, SaveChosenDuringTheConnectionReadFollowsIt) {
    loadDialog();
    // 1.2 seconds falls within the read, so the command arrives while requests are still going
    // out.
    rig.clock.at(rig.clock.nowUs() + 1'200'000, [&] { main.choose(MenuEntry::SaveToDrive); });
    dialog->openPortClick();
    rig.clock.runPosted();
    const auto requests = rig.drive.requests();
    // Sixteen reads of the connection, then seventeen writes of the save: 33 requests in all.
    ASSERT_EQ(requests.size(), 16u + 17u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // The second byte of a request tells a read (3) from a write (6). Checking it by position
        // shows that no write slipped in among the first sixteen.
        EXPECT_EQ(requests[i][1], i < 16 ? 3 : 6) << "request " << i;
    }
    // The list is compared as a whole: the save reports its success once, and the interrupted read
    // adds no message of its own.
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{QStringLiteral("Download successfully!")});
}

}  // namespace
}  // namespace veltrane::testing
