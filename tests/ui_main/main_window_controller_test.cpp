// The main window's controller against a fake window and the simulated drive: menu states,
// the one-tool-window rule, the whole-set commands, holding commands back while the drive
// is talking, and shut-down.

#include <algorithm>

#include <gtest/gtest.h>

#include <QSettings>

#include <QTemporaryDir>

#include "main_fakes.h"
#include "parameters/register_map.h"
#include "support/rig.h"
#include "ui/main/main_window_controller.h"

namespace veltrane::testing {
namespace {

using ui::main::MainWindowController;
using ui::main::MenuEntry;
using ui::main::WindowKind;

// The two-argument arg() fills both places in one pass, so a "%1" inside a title or text would
// stay as it is. A title "Com Error!" with the text "Please configure COM first!" gives "message
// Com Error!: Please configure COM first!".
QString messageEvent(const ui::Message& m) {
    return QStringLiteral("message %1: %2").arg(m.title, m.text);
}

// Whole events as messageEvent() builds them, so a comparison covers the title as well as the
// text.
const QString kConfigureCom = QStringLiteral("message Com Error!: Please configure COM first!");
const QString kShutOther =
    QStringLiteral("message Prompt!: Please shut down the other window first!");

// The members are built in the order they are declared: the view needs the log, and the controller
// needs the rig and the view. Each test starts with the port open and the controller already
// loaded once.
struct MainFixture : ::testing::Test {
    MainFixture() {
        // Set before the load, so a message shown during the load would be in the log too.
        rig.messages.onShow = [this](const ui::Message& m) { log.add(messageEvent(m)); };
        controller.load();
    }

    // Tool windows that behave as the real ones do at load: the current-loop window sets
    // its own element of OpenToolWindows, the property window both flags.
    void giveToolWindows() {
        // The error log window sets no element of its own in OpenToolWindows. That is why choosing
        // it a second time is refused like any other tool window, where the current-loop window is
        // passed over silently.
        view.windows[WindowKind::ErrorLog] = [this] { flagAtShow = rig.windows.ToolWindowOpen; };
        view.windows[WindowKind::CurrentLoop] = [this] {
            flagAtShow = rig.windows.ToolWindowOpen;
            rig.windows.OpenToolWindows[1] = true;
        };
        view.windows[WindowKind::Property] = [this] {
            // Sampled before the next line sets the same flag. Taken later, it would be true
            // whether or not the controller had set it before showing the window.
            flagAtShow = rig.windows.ToolWindowOpen;
            rig.windows.ToolWindowOpen = true;
            rig.windows.OpenToolWindows[3] = true;
        };
    }

    // Request frames the drive received with the function byte f.
    int requestsWithFunction(std::uint8_t f) const {
        int n = 0;
        // Byte 0 of a frame is the drive's address and byte 1 the function: 3 reads, 6 writes one
        // register. The size test comes first so that a one-byte frame is not read past its end;
        // each match then adds 1.
        for (const auto& frame : rig.drive.requests()) n += frame.size() > 1 && frame[1] == f;
        return n;
    }

    Rig rig;
    EventLog log;
    FakeMainWindowView view{log};
    MainWindowController controller{
        ui::UiContext{rig.app, rig.link, rig.messages, rig.lamp, rig.windows}, view};
    // What ToolWindowOpen was when a tool window began to load. It stays false if no window was
    // shown.
    bool flagAtShow = false;
};

// --- Menu states ---------------------------------------------------------------------------

struct EntryState {
    MenuEntry entry;
    bool visible;
    bool atStart;
    bool connected;
};

// The main window's menu entries: shown or not, enabled after the load, enabled while the
// port is open.
const EntryState kEntryStates[] = {
    {MenuEntry::OpenFile, true, true, true},
    {MenuEntry::saveas, true, true, true},
    {MenuEntry::exit, true, true, true},
    {MenuEntry::ErrorLog, true, false, true},
    {MenuEntry::DriveInformation, true, true, true},
    {MenuEntry::ConnectToDerive, true, true, true},
    {MenuEntry::I_test, true, false, true},
    {MenuEntry::P_test, true, false, true},
    {MenuEntry::ZeroPointDebug, true, false, true},
    {MenuEntry::ReadDriveSetting, false, false, true},
    {MenuEntry::SaveToDrive, true, false, true},
    {MenuEntry::WriteEEPROM, false, false, false},
    {MenuEntry::RestoreFactorySetting, true, false, true},
    {MenuEntry::ConfigDrive, false, false, false},
    {MenuEntry::contactUs, true, true, true},
};

// Walks the same table three times, because closing the port has to bring back the start states
// and not simply switch everything off: OpenFile stays enabled throughout. WriteEEPROM and
// ConfigDrive stay off even while connected, and ReadDriveSetting is switched although it is
// hidden.
TEST_F(MainFixture, MenuStatesAtStartConnectedAndAfterClose) {
    for (const EntryState& s : kEntryStates) {
        const auto name = ui::main::menuItem(s.entry).name;
        // The lookup has to return the item that was asked for; otherwise the names in the
        // messages below would point at the wrong entry.
        EXPECT_EQ(ui::main::menuItem(s.entry).entry, s.entry) << name;
        EXPECT_EQ(view.visible.at(s.entry), s.visible) << name;
        EXPECT_EQ(view.enabled.at(s.entry), s.atStart) << "at start: " << name;
    }
    controller.setDriveCommandsEnabled(true);
    for (const EntryState& s : kEntryStates) {
        EXPECT_EQ(view.enabled.at(s.entry), s.connected)
            << "connected: " << ui::main::menuItem(s.entry).name;
    }
    controller.setDriveCommandsEnabled(false);
    for (const EntryState& s : kEntryStates) {
        EXPECT_EQ(view.enabled.at(s.entry), s.atStart)
            << "after close: " << ui::main::menuItem(s.entry).name;
    }
}

// The fixture has already loaded the controller, so the flags are set and the names emptied first.
// What the checks find can then only come from the second load.
TEST_F(MainFixture, LoadClearsTheToolWindowFlagsAndNamesTheParameters) {
    rig.windows.ToolWindowOpen = true;
    rig.windows.OpenToolWindows = {true, true, true, true};
    rig.app.ParameterNames = {};
    controller.load();
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_EQ(rig.windows.OpenToolWindows, (std::array<bool, 4>{}));
    // The names end in a blank, which is part of the text compared.
    EXPECT_EQ(rig.app.ParameterNames[0], QStringLiteral("Proportional Gain "));
    EXPECT_EQ(rig.app.ParameterNames[15], QStringLiteral("Motor Stop Mode "));
    EXPECT_TRUE(rig.drive.requests().empty()) << "the load does not talk to the drive";
}

// --- The one-tool-window rule --------------------------------------------------------------

struct RuleCase {
    const char* name;
    MenuEntry entry;
    bool portOpen;
    bool toolWindowOpen;
    bool currentLoopOpen;  // OpenToolWindows[1]
    bool propertyOpen;     // OpenToolWindows[3]
    QStringList expected;  // what the user sees, in order
};

// Each case gets a fresh fixture, so no flag or log entry carries over from the case before.
class RuleTest : public MainFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, ShowsTheWindowOrSaysWhy) {
    const RuleCase& c = GetParam();
    giveToolWindows();
    // The rig's port starts open, so only the closed cases need a step here.
    if (!c.portOpen) rig.drive.close();
    // The flags are set directly instead of opening windows first. The log is therefore still
    // empty when the command runs and holds nothing but that command's events.
    rig.windows.ToolWindowOpen = c.toolWindowOpen;
    rig.windows.OpenToolWindows[1] = c.currentLoopOpen;
    rig.windows.OpenToolWindows[3] = c.propertyOpen;

    controller.choose(c.entry);

    EXPECT_EQ(log.events, c.expected);
    // Taken from what the view was asked to show, not from the expected list, so the flag checks
    // follow what really happened.
    const bool opened = !view.shown.empty();
    if (opened) {
        EXPECT_TRUE(flagAtShow) << "ToolWindowOpen is set before the window loads";
        EXPECT_TRUE(rig.windows.ToolWindowOpen);
    } else {
        // The flag must keep the value the case gave it: still false after a closed port, still
        // true while another window is open.
        EXPECT_EQ(rig.windows.ToolWindowOpen, c.toolWindowOpen)
            << "a refused command changes no flag";
    }
    EXPECT_FALSE(view.busy.busy) << "the pointer is normal again";
    // The windows given above send nothing at load, so a request here would come from the command
    // itself.
    EXPECT_TRUE(rig.drive.requests().empty());
}

// The words LoggingBusy writes, for use in the expected lists.
const QString kBusy = QStringLiteral("busy");
const QString kNormal = QStringLiteral("normal");

// The property window's command is the one that touches the pointer, and the place of "normal"
// matters: with the port closed the pointer is back before the message appears, with another
// window open it comes back after it. A window that is already open and has its own element set is
// neither shown again nor refused. The function at the end turns each case's name into the test's
// name, so the names have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, RuleTest,
    ::testing::Values(
        RuleCase{
            "ErrorLogPortClosed", MenuEntry::ErrorLog, false, false, false, false, {kConfigureCom}},
        RuleCase{"CurrentLoopPortClosed",
                 MenuEntry::I_test,
                 false,
                 false,
                 false,
                 false,
                 {kConfigureCom}},
        RuleCase{"PropertyPortClosed",
                 MenuEntry::P_test,
                 false,
                 false,
                 false,
                 false,
                 {kBusy, kNormal, kConfigureCom}},
        RuleCase{
            "ErrorLogOpens", MenuEntry::ErrorLog, true, false, false, false, {"show ErrorLog"}},
        RuleCase{
            "CurrentLoopOpens", MenuEntry::I_test, true, false, false, false, {"show CurrentLoop"}},
        RuleCase{"PropertyOpensUnderTheHourglass",
                 MenuEntry::P_test,
                 true,
                 false,
                 false,
                 false,
                 {kBusy, "show Property", kNormal}},
        RuleCase{"CurrentLoopAgainDoesNothing", MenuEntry::I_test, true, true, true, false, {}},
        RuleCase{"PropertyWhileCurrentLoopOpen",
                 MenuEntry::P_test,
                 true,
                 true,
                 true,
                 false,
                 {kBusy, kShutOther, kNormal}},
        RuleCase{"ErrorLogWhileCurrentLoopOpen",
                 MenuEntry::ErrorLog,
                 true,
                 true,
                 true,
                 false,
                 {kShutOther}},
        RuleCase{"ErrorLogAgainIsRefusedToo",
                 MenuEntry::ErrorLog,
                 true,
                 true,
                 false,
                 false,
                 {kShutOther}},
        RuleCase{"CurrentLoopWhileErrorLogOpen",
                 MenuEntry::I_test,
                 true,
                 true,
                 false,
                 false,
                 {kShutOther}},
        RuleCase{"PropertyAgainOnlyThePointer",
                 MenuEntry::P_test,
                 true,
                 true,
                 false,
                 true,
                 {kBusy, kNormal}},
        RuleCase{"CurrentLoopWhilePropertyOpen",
                 MenuEntry::I_test,
                 true,
                 true,
                 false,
                 true,
                 {kShutOther}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(MainFixture, AfterTheCurrentLoopWindowClosesPropertyOpens) {
    giveToolWindows();
    controller.choose(MenuEntry::I_test);
    controller.choose(MenuEntry::P_test);
    // The second command is refused while the current-loop window is open, and the first must not
    // have been: exactly one such message.
    EXPECT_EQ(log.events.count(kShutOther), 1);
    // The current-loop window's unload clears both of its flags.
    rig.windows.ToolWindowOpen = false;
    // The view's windows have no unload of their own, so the test clears the flags in its place.
    // With either one left set, the next command would not open the property window.
    rig.windows.OpenToolWindows[1] = false;
    controller.choose(MenuEntry::P_test);
    ASSERT_EQ(view.shown.size(), 2u);
    // The second entry is the property window; the refused attempt before it added nothing to the
    // list.
    EXPECT_EQ(view.shown.back(), WindowKind::Property);
    EXPECT_TRUE(rig.windows.OpenToolWindows[3]);
}

TEST_F(MainFixture, AToolWindowTheProgramDoesNotHaveShowsNothingAndLocksNothing) {
    // No tool window is registered: the commands pass the port check and stop there.
    for (MenuEntry entry : {MenuEntry::ErrorLog, MenuEntry::I_test, MenuEntry::P_test}) {
        // The flag is checked after each command. If it were set with no window there to clear it
        // again, every later tool window would be refused.
        controller.choose(entry);
        EXPECT_FALSE(rig.windows.ToolWindowOpen) << ui::main::menuItem(entry).name;
    }
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(rig.messages.shown.size(), 0u);
    // Once the current-loop window exists, it opens.
    giveToolWindows();
    // Opens without any flag being reset in between, which shows that the three commands above
    // left nothing locked.
    controller.choose(MenuEntry::I_test);
    EXPECT_EQ(view.shown, std::vector<WindowKind>{WindowKind::CurrentLoop});
}

// Sets up both reasons for refusing a tool window, a closed port and another window open, and
// expects neither to count here.
TEST_F(MainFixture, WindowsOutsideTheRuleOpenWithoutAnyCheck) {
    rig.drive.close();
    rig.windows.ToolWindowOpen = true;
    rig.windows.OpenToolWindows[3] = true;
    // These two kinds are not among the windows the view starts with, so they have to be given
    // before they can be shown.
    view.windows[WindowKind::Offset] = [] {};
    view.windows[WindowKind::ConfigDrive] = [] {};
    for (MenuEntry entry :
         {MenuEntry::DriveInformation, MenuEntry::contactUs, MenuEntry::ConnectToDerive,
          MenuEntry::ZeroPointDebug, MenuEntry::ConfigDrive}) {
        // The controller does not look at the enabled state here: ZeroPointDebug and ConfigDrive
        // are both off at this point and still open their windows. Keeping a disabled entry from
        // being chosen is left to the menu.
        controller.choose(entry);
    }
    EXPECT_EQ(view.shown, (std::vector<WindowKind>{WindowKind::DriveInformation, WindowKind::About,
                                                   WindowKind::Connection, WindowKind::Offset,
                                                   WindowKind::ConfigDrive}));
    EXPECT_TRUE(rig.messages.shown.empty());
}

// --- The whole-set commands ------------------------------------------------------------------

TEST_F(MainFixture, SaveToDriveWritesTheSetAndCommitsLast) {
    // Position 2 of the set goes out as the third request, to register 31 (0x1F). Its value is 2.5
    // x 1024 = 2560, which is 0x0A00 on the wire.
    rig.app.DriveParameters[2] = 2.5F;
    controller.choose(MenuEntry::SaveToDrive);
    const auto requests = rig.drive.requests();
    // Sixteen parameters, one write each, and the commit.
    ASSERT_EQ(requests.size(), 17u);
    for (const auto& frame : requests) EXPECT_EQ(frame[1], 6);
    // Register 31 gets 2.5 A as 2560; register 12 gets 1, last.
    EXPECT_EQ(link::toHex(link::Bytes(requests[2].begin(), requests[2].begin() + 6)),
              "01 06 00 1F 0A 00");
    // The first six bytes hold the address, the function, the register and the value; the check
    // bytes behind them are left out of the comparison. The commit has to come last, since it
    // would otherwise go out before the whole set had been written.
    EXPECT_EQ(link::toHex(link::Bytes(requests[16].begin(), requests[16].begin() + 6)),
              "01 06 00 0C 00 01");
    EXPECT_EQ(rig.messages.texts().back(), QStringLiteral("Download successfully!"));
}

// The restore and the plain commit both end in a commit, so the journal line's kind is what tells
// them apart. The namer gives the same name for both, which rules it out as the source of the
// difference.
TEST_F(MainFixture, TheJournalTellsTheFactoryRestoreFromAPlainCommit) {
    // Whoever names the writer, only the restore itself makes its commit a restore.
    controller.journal().setSourceNamer([] { return QStringLiteral("Factory Test Window"); });
    controller.choose(MenuEntry::RestoreFactorySetting);
    // The restore asks for confirmation first; seventeen requests show that it was confirmed and
    // ran to its end, with sixteen values and the commit.
    ASSERT_EQ(rig.drive.requests().size(), 17u);
    ASSERT_FALSE(controller.journal().lines().empty());
    EXPECT_EQ(controller.journal().lines().back().kind, parameters::JournalKind::FactoryRestore);
    // This entry is hidden and disabled in the menu, but the controller still carries it out when
    // it is chosen.
    controller.choose(MenuEntry::WriteEEPROM);
    EXPECT_EQ(controller.journal().lines().back().kind, parameters::JournalKind::EepromCommit);
    EXPECT_EQ(controller.journal().lines().back().reg, parameters::reg::kEepromCommit);
}

TEST_F(MainFixture, SaveToDriveWithThePortClosedSendsNothing) {
    rig.drive.close();
    controller.choose(MenuEntry::SaveToDrive);
    EXPECT_TRUE(rig.drive.requests().empty());
    // One refusal for the whole command, not one for each of the sixteen parameters.
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Please configure COM first!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Com Error!"));
}

TEST_F(MainFixture, ReadDriveSettingFillsTheSetUnderTheHourglass) {
    rig.drive.model().setReg(31, 2560);
    // The highest register value shows that the register is read as unsigned: it has to arrive as
    // 65535, where a signed reading would give -1.
    rig.drive.model().setReg(0, 0xFFFF);
    controller.choose(MenuEntry::ReadDriveSetting);
    // One read for each parameter, so the set is not fetched as a block.
    EXPECT_EQ(requestsWithFunction(3), 16);
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[2], 2.5F);
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[0], 65535.0F);
    // The pointer has to turn busy before anything else the user sees. For its return the next
    // check asks only that it happens, not where it stands among the messages.
    EXPECT_EQ(log.events.first(), kBusy);
    EXPECT_TRUE(log.events.contains(kNormal));  // the normal pointer comes back
    EXPECT_EQ(rig.messages.texts().back(), QStringLiteral("Read drive setting OK!"));
}

TEST_F(MainFixture, SaveAsAndOpenGoThroughTheFileDialogsWithoutTheDrive) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("set.txt"));
    // With the port closed, a command that checked the port first would stop before its file
    // dialog.
    rig.drive.close();
    rig.app.DriveParameters[0] = 1234.0F;
    rig.app.DriveParameters[2] = 1.5F;
    view.dialogs.saveAnswer = path;
    controller.choose(MenuEntry::saveas);
    // Empties the set between saving and opening, so the values found below can only have come
    // from the file.
    rig.app.DriveParameters = {};
    view.dialogs.openAnswer = path;
    controller.choose(MenuEntry::OpenFile);
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[0], 1234.0F);
    EXPECT_FLOAT_EQ(rig.app.DriveParameters[2], 1.5F);
    // One filter from each dialog, the save first; both commands offer the same one.
    EXPECT_EQ(view.dialogs.filters, (QStringList{QStringLiteral("text(*.txt)|*.txt"),
                                                 QStringLiteral("text(*.txt)|*.txt")}));
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST_F(MainFixture, ExitAsksTheWindowToClose) {
    controller.choose(MenuEntry::exit);
    // The controller only asks. Closing is the window's own step, in which queryClose() can still
    // hold it back.
    EXPECT_EQ(view.closeRequests, 1);
}

// --- One transaction at a time ---------------------------------------------------------------

// "Save To Drive" chosen while "Read Drive Setting" waits for a reply: the save waits until
// the read is over, then runs once, however often it was chosen.
TEST_F(MainFixture, SaveChosenDuringAReadWaitsUntilTheReadIsOver) {
    // Zero also stands for "never ran", which the check after the read relies on.
    std::uint64_t choseAtUs = 0;
    // Runs once the simulated clock has moved on by 400 ms, which happens while the read below
    // waits for a reply. The commands are thus chosen from inside another command, as a click
    // handled during the wait would do it.
    rig.clock.at(rig.clock.nowUs() + 400'000, [&] {
        choseAtUs = rig.clock.nowUs();
        // A failed ASSERT leaves only this lambda, not the test, so the time is noted before it.
        ASSERT_TRUE(rig.link.isBusy());
        controller.choose(MenuEntry::SaveToDrive);
        controller.choose(MenuEntry::SaveToDrive);
    });
    // Returns when the read is over. The save has only been put aside by then and needs the event
    // loop to start.
    controller.choose(MenuEntry::ReadDriveSetting);
    rig.clock.runPosted();  // the event loop, once the command has returned
    ASSERT_GT(choseAtUs, 0u) << "the event ran inside the read";

    // On the wire: the sixteen reads, then the save's seventeen writes, never mixed.
    std::vector<std::uint8_t> functions;
    std::uint64_t lastReadReplyUs = 0;
    std::uint64_t firstWriteUs = 0;
    for (const auto& record : rig.drive.traffic()) {
        // Requests and replies are in one list in the order of time. The functions are taken from
        // the requests alone, so a reply, which repeats the function byte, is not counted twice.
        if (record.fromTool) {
            functions.push_back(record.bytes[1]);
            // The test for zero keeps the time of the first write; the reply time below is
            // overwritten each time and ends as the last one.
            if (record.bytes[1] == 6 && firstWriteUs == 0) firstWriteUs = record.timeUs;
        } else if (record.bytes[1] == 3) {
            lastReadReplyUs = record.timeUs;
        }
    }
    // Sixteen times 3, then seventeen times 6. Had both choices of the save run, there would be
    // thirty-four writes.
    std::vector<std::uint8_t> expected(16, 3);
    expected.insert(expected.end(), 17, 6);
    EXPECT_EQ(functions, expected);
    EXPECT_GT(firstWriteUs, lastReadReplyUs);
    EXPECT_GT(lastReadReplyUs, choseAtUs) << "the save was chosen in the middle of the read";
    // One success message for each command that ran, in the order they ran.
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{QStringLiteral("Read drive setting OK!"),
                                    QStringLiteral("Download successfully!")}));
}

// A tool window chosen during a read loads after it; the information windows do not touch
// the drive and open at once.
TEST_F(MainFixture, ToolWindowChosenDuringAReadLoadsAfterIt) {
    giveToolWindows();
    // Starts at -1 so that a window that was never shown cannot pass for one shown before the
    // first request.
    int requestsAtShow = -1;
    // Replaces the action given above, so this window sets no element of OpenToolWindows in this
    // test.
    view.windows[WindowKind::CurrentLoop] = [&] {
        requestsAtShow = static_cast<int>(rig.drive.requests().size());
    };
    int requestsAtInformation = -1;
    view.windows[WindowKind::DriveInformation] = [&] {
        requestsAtInformation = static_cast<int>(rig.drive.requests().size());
    };
    rig.clock.at(rig.clock.nowUs() + 300'000, [&] {
        // The tool window is chosen first and still opens last: it has to wait for the line, while
        // the drive information window goes past it.
        controller.choose(MenuEntry::I_test);
        controller.choose(MenuEntry::DriveInformation);
    });
    controller.choose(MenuEntry::ReadDriveSetting);
    rig.clock.runPosted();  // the event loop, once the command has returned
    // All sixteen reads were out before the window loaded. The information window, by contrast,
    // has to find a number between 1 and 15, which places it inside the read.
    EXPECT_EQ(requestsAtShow, 16);
    EXPECT_GT(requestsAtInformation, 0);
    EXPECT_LT(requestsAtInformation, 16);
}

// --- The lost line, shut-down ----------------------------------------------------------------

// A line that goes in the middle of a whole-set command (a pulled adapter, a server that
// went away) stops it at once: nothing is sent after the request that met the loss, the menus
// go off, and the one message names the loss and the command that stopped.
TEST(MainWindowLostLine, StopsTheRunningCommandWithOneMessage) {
    struct Case {
        MenuEntry entry;
        int answered;  // requests the drive answers before its line goes
    };
    // WriteEEPROM sends a single request, so the line has to go at once for the command to meet
    // the loss; the others lose it part way through their set.
    const Case cases[] = {
        {MenuEntry::ReadDriveSetting, 6},
        {MenuEntry::SaveToDrive, 7},
        {MenuEntry::RestoreFactorySetting, 7},
        {MenuEntry::WriteEEPROM, 0},
    };
    for (const Case& c : cases) {
        const std::string_view caption = ui::main::menuItem(c.entry).caption;
        SCOPED_TRACE(std::string(caption));
        Rig rig;
        EventLog log;
        FakeMainWindowView view{log};
        MainWindowController controller{
            ui::UiContext{rig.app, rig.link, rig.messages, rig.lamp, rig.windows}, view};
        controller.load();
        controller.setDriveCommandsEnabled(true);
        parameters::BuildParameterNames(rig.app);
        rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
        sim::FaultConfig vanish{sim::Fault::Vanish};
        // Counts from the drive's first request. The load sends nothing, so no earlier requests
        // have to be added.
        vanish.afterRequests = c.answered;
        rig.drive.setFault(vanish);
        // The port's signal reaches the main window from the event loop.
        bool told = false;
        // Runs again and again while events are handled, also in the middle of the command; the
        // flag makes sure that the controller is told once.
        rig.clock.everyEvents([&] {
            if (rig.drive.vanished() && !told) {
                told = true;
                controller.portLost(QStringLiteral("Input/output error"));
            }
        });

        controller.choose(c.entry);
        rig.clock.runPosted();  // the event loop, once the command has returned

        // Without this, a drive that never vanished could let later checks pass for the wrong
        // reason.
        EXPECT_TRUE(told);
        // The request the drive no longer answered is the last one on the wire.
        EXPECT_EQ(rig.drive.requests().size(), std::size_t(c.answered + 1));
        // Switched on before the command, so an entry found off here was switched off by the loss.
        for (MenuEntry entry : ui::main::driveCommands()) EXPECT_FALSE(view.enabled.at(entry));
        std::vector<QString> texts = rig.messages.texts();
        // The restore's question comes before anything is sent and is no part of the loss. It is
        // checked and taken out, so the comparison below is the same for the four commands.
        if (c.entry == MenuEntry::RestoreFactorySetting) {
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front(), QStringLiteral("Are you sure to continue?"));
            texts.erase(texts.begin());
        }
        // The caption is a string_view and need not end in a zero byte, so its length is passed
        // along with it.
        const QString lost =
            QStringLiteral(
                "The connection to the drive was lost; \"%1\" "
                "stopped there.")
                .arg(QString::fromLatin1(caption.data(), qsizetype(caption.size())));
        EXPECT_EQ(texts, std::vector<QString>{lost});
        const ui::Message& message = rig.messages.shown.back();
        EXPECT_EQ(message.title, QStringLiteral("Com Error!"));
        EXPECT_EQ(message.icon, ui::MessageIcon::Warning);
        // The port's own reason goes into the detail, not into the text.
        EXPECT_TRUE(message.detail.contains(QStringLiteral("Input/output error")));
        EXPECT_TRUE(rig.app.link.CommFault);
    }
}

// What the message on a lost line says and asks the user to check: the drive and the cable
// and the adapter of a serial port; the device server by name, the server and the network,
// for a network port, and a kept one by the name the user gave it.
TEST(MainWindowLostLine, TheMessageNamesTheServerOfANetworkPort) {
    const struct {
        const char* device;
        // Port 2 unless a case says otherwise. Number 1001 leads to the one kept port, whose name
        // and address then make up the text.
        int port = 2;
        const char* text;
        const char* check;
    } cases[] = {
        {.device = "/dev/ttyUSB0",
         .text = "The connection to the drive was lost.",
         .check = "Check the cable and the adapter, then open the port again"},
        {.device = "tcp://10.0.0.5:4001",
         .text = "The connection to the device server tcp://10.0.0.5:4001 was lost.",
         .check = "Check that the device server 10.0.0.5:4001 is running and that the network "
                  "reaches it from this computer, then open the port again in Drive > Connect "
                  "To Drive."},
        {.device = "rfc2217://moxa.local:950",
         .text = "The connection to the device server rfc2217://moxa.local:950 was lost.",
         .check = "Check that the device server moxa.local:950 is running"},
        {.device = "",
         .port = 1001,
         .text = "The connection to the device server plant-7 \u2014 tcp://127.0.0.1:4711 was "
                 "lost.",
         .check = "Check that the device server 127.0.0.1:4711 is running and that the network "
                  "reaches it"},
    };
    // The settings live in a temporary folder, so the test neither reads nor changes the ports
    // kept on the computer it runs on.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kept.ini")), QSettings::IniFormat);
    link::KeptPorts kept(settings);
    ASSERT_TRUE(kept.add({QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4711")})
                    .isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Rig rig;
        EventLog log;
        FakeMainWindowView view{log};
        MainWindowController controller{
            ui::UiContext{rig.app, rig.link, rig.messages, rig.lamp, rig.windows}, view};
        controller.load();
        const QString device = QString::fromLatin1(c.device);
        // The describer gives the case's device for whatever number it is asked, and holds its own
        // copy of the text.
        controller.setPortDescriber([device](int) { return device; });
        // The controller gets a pointer, so the list is declared outside the loop and outlives
        // each controller.
        controller.setKeptPorts(&kept);
        rig.app.link.PortNumber = static_cast<std::uint16_t>(c.port);
        controller.setDriveCommandsEnabled(true);
        controller.portLost(QStringLiteral("the server closed the connection"));
        // The message appears from the event loop, not inside portLost(), so it is looked for only
        // after this call.
        rig.clock.runPosted();
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        // Read as UTF-8 because one of the texts has a dash outside Latin-1.
        EXPECT_EQ(rig.messages.shown[0].text, QString::fromUtf8(c.text));
        const QString detail = rig.messages.shown[0].detail;
        // The reason comes first, then an empty line, then the advice on what to check.
        EXPECT_TRUE(detail.startsWith("the server closed the connection\n\n"))
            << detail.toStdString();
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.check))) << detail.toStdString();
        // Compares two truth values: the cable has to be mentioned for the serial port and must be
        // absent for the three network ports. A server's user has no cable to the drive to look
        // at.
        EXPECT_EQ(detail.contains("cable"), c.port == 2 && !device.contains("://"))
            << detail.toStdString();
    }
}

// A silent drive on an open port keeps the design's messages: the read's one failure message,
// then the command's own.
TEST_F(MainFixture, ASilentDriveOnAnOpenPortKeepsItsMessages) {
    controller.setDriveCommandsEnabled(true);
    sim::FaultConfig silent{sim::Fault::Silent};
    // Six requests are answered and the seventh is not. The port itself stays open and nobody
    // calls portLost(), so this is a failed read and not a lost line.
    silent.afterRequests = 6;
    rig.drive.setFault(silent);
    controller.choose(MenuEntry::ReadDriveSetting);
    rig.clock.runPosted();
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{QStringLiteral("Please check connection and restart!"),
                                    QStringLiteral("Read drive setting failed: the drive did not "
                                                   "answer. Check the connection.")}));
    // Six answered requests, then twelve attempts at the seventh, 18 in all. The read gives up
    // there and does not go on to the remaining parameters.
    EXPECT_EQ(rig.drive.requests().size(), 6u + 12u);
}

TEST_F(MainFixture, ShutDownWaitsHalfASecondThenClosesThePort) {
    bool openHalfWay = false;
    const std::uint64_t start = rig.clock.nowUs();
    // Falls inside shutDown(), which lets the simulated clock run while it waits. At 450 ms the
    // port must still be open.
    rig.clock.at(start + 450'000, [&] { openHalfWay = rig.drive.isOpen(); });
    // Nothing is running, so the close is allowed at once.
    ASSERT_TRUE(controller.queryClose());
    controller.shutDown();
    EXPECT_TRUE(openHalfWay);
    EXPECT_FALSE(rig.drive.isOpen());
    // The wait has to last the full 500 ms; the upper bound leaves 20 ms for the steps of the
    // simulated clock.
    EXPECT_GE(rig.clock.nowUs() - start, 500'000u);
    EXPECT_LT(rig.clock.nowUs() - start, 520'000u);
    EXPECT_TRUE(rig.drive.requests().empty());
    EXPECT_TRUE(controller.isShutDown());
    // Nothing runs once the window is gone.
    controller.choose(MenuEntry::SaveToDrive);
    // The port is closed by now, so a command that still ran would have shown "Please configure
    // COM first!". No message means that it was dropped before the port check.
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(MainFixture, CloseDuringAReadIsHeldBackUntilTheReadIsOver) {
    bool refused = false;
    // Turned round when stored: queryClose() returns false while the read is running, which makes
    // refused true.
    rig.clock.at(rig.clock.nowUs() + 300'000, [&] { refused = !controller.queryClose(); });
    controller.choose(MenuEntry::ReadDriveSetting);
    rig.clock.runPosted();  // the event loop, once the command has returned
    EXPECT_TRUE(refused);
    EXPECT_EQ(requestsWithFunction(3), 16) << "the read went on to its end";
    // The controller remembers the refused close and asks for it itself, once, so the user need
    // not close the window a second time.
    EXPECT_EQ(view.closeRequests, 1) << "and the close was asked again after it";
    // With the read over, the same question now gets a yes, so the repeated close goes through.
    EXPECT_TRUE(controller.queryClose());
}

}  // namespace
}  // namespace veltrane::testing
