/*
 * Tests the commands that send the sixteen drive parameters and commit them to the EEPROM, against
 * a simulated drive. A test sets parameters, faults or message answers on its rig before it runs a
 * command, then checks things such as the bytes sent, the messages shown and the drive's memory. A
 * full set is sixteen register writes with the commit to register 12 as the seventeenth request.
 * The save checks the set before it sends anything and stops at the first register that gives up;
 * the restore asks first, goes on past silent registers and still tries the commit. The last tests
 * run callbacks from inside a wait to check how the link is shared.
 */
#include <cmath>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "parameters/qt_print.h"
#include "support/drive_texts.h"
#include "ui/toolkit/window_texts.h"
#include "ui_main/main_command_rig.h"

namespace veltrane::testing {
namespace {

using parameters::StoredRegister;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

// A single-register write to drive 01: function 06, register 000C (12), value 0001, then the two
// CRC bytes. Tests compare whole frames, so the CRC is part of the match.
const std::string kCommitHex = "01 06 00 0C 00 01 88 09";

// When each request's last byte reached the drive, in microseconds.
std::vector<std::uint64_t> requestTimes(const sim::SimPort& drive) {
    std::vector<std::uint64_t> out;
    for (const auto& record : drive.traffic()) {
        // Traffic holds records in both directions. Skipping those not sent by the tool keeps
        // index i here in step with request i in requestsHex().
        if (record.fromTool) out.push_back(record.timeUs);
    }
    return out;
}

// Time from request number from to the one after it. Both stamps become signed before the
// subtraction, so a wrong order shows as a negative gap instead of a huge one. at() throws when
// there is no request from + 1.
std::int64_t gapUs(const std::vector<std::uint64_t>& times, std::size_t from) {
    return static_cast<std::int64_t>(times.at(from + 1)) -
           static_cast<std::int64_t>(times.at(from));
}

// Expected traffic of a complete, unrepeated download. Position in words is the entry index, and
// StoredRegister turns it into the register number: entry 2 goes to register 31 and entry 15 to
// register 33. The result has 17 frames, so index 16 is the commit.
std::vector<std::string> wholeSetHex(const std::array<std::uint16_t, 16>& words) {
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) out.push_back(writeHex(StoredRegister(i), words[i]));
    out.push_back(kCommitHex);
    return out;
}

// Factory values as raw register words in entry order, not in register order. They are already
// scaled, so the current at index 2 is 1024 for 1 A.
const std::array<std::uint16_t, 16> kFactoryWords{1000, 200, 1024, 1,    0, 0,    0, 0,
                                                  128,  128, 50,   2000, 0, 1000, 0, 0};

// --- Save To Drive -------------------------------------------------------------------------

TEST(SaveParametersToDrive, WritesTheSetInOrderThenCommits) {
    MainCommandRig rig;
    // The set differs from the factory values in all but a few entries, so sending defaults by
    // mistake would show. Entry 2 is in amperes and is scaled by 1024 on the way out: 2.5 * 1024 =
    // 2560, or 0A 00 in the frame.
    rig.app.DriveParameters = {1100, 250, 2.5F, 16,   3500, 1608, 10, 20,
                               30,   40,  60,   1500, 1,    6000, 6,  1};
    // Runs as a message is shown: the busy state must have ended by then, so that the user does
    // not answer a box under a busy window.
    rig.messages.onShow = [&](const ui::Message&) { EXPECT_FALSE(rig.busy.busy); };

    EXPECT_TRUE(rig.commands.SaveParametersToDrive());

    const auto requests = rig.requestsHex();
    EXPECT_EQ(requests, wholeSetHex({1100, 250, 2560, 16, 3500, 1608, 10, 20, 30, 40, 60, 1500, 1,
                                     6000, 6, 1}));
    // An ASSERT, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(requests.size(), 17U);
    EXPECT_EQ(requests[2], "01 06 00 1F 0A 00 BE AC");  // 2.5 A as 2560
    EXPECT_EQ(requests[16], kCommitHex);                // register 12 last, with 1
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
    // Register 31 holds entry 2 and register 33 holds entry 15, the last one written. Finding both
    // in the EEPROM shows that the commit came after the whole set.
    EXPECT_EQ(rig.drive.model().eeprom(31), 2560);
    EXPECT_EQ(rig.drive.model().eeprom(33), 1);

    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Download successfully!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt!"));
    EXPECT_EQ(rig.messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(rig.busy.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);

    // The 50 ms pause follows every register write, the last one (33) included.
    const auto times = requestTimes(rig.drive);
    // Seventeen requests give sixteen gaps; gap 15 lies between register 33 and the commit. Each
    // must be within 2 ms of the first, so one missing 50 ms pause fails the test.
    for (std::size_t i = 0; i + 1 < times.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(gapUs(times, i)), static_cast<double>(gapUs(times, 0)),
                    2000.0)
            << i;
    }
}

// Only entries read from the drive or loaded from a file since the port was opened go out as
// the set: a read that stopped at Amplitude3 leaves eight entries unknown, and the save names
// them and sends nothing. The factory restore writes its own values and is not affected.
TEST(SaveParametersToDrive, EntriesNeverReadStopItBeforeAnyWrite) {
    MainCommandRig rig;
    rig.app.ParametersKnown = {};  // the port has just opened
    sim::FaultConfig silent{sim::Fault::Silent};
    // The first eight reads are answered and the next twelve requests are not. The failed read has
    // to use up all twelve, because the restore at the end of this test expects 17 requests
    // without a repeat.
    silent.afterRequests = 8;
    silent.times = 12;
    rig.drive.setFault(silent);
    EXPECT_FALSE(rig.commands.ReadAllParameters());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rig.app.ParametersKnown[std::size_t(i)], i < 8) << i;
    EXPECT_EQ(parameters::UnknownParameterNames(rig.app),
              (QStringList{"Amplitude3", "Phase3", "Idle Current", "Idle Current Delay",
                           "Input Pulse Filter Enable", "Moderato Control Coefficient",
                           "Input Pulse Mode", "Motor Stop Mode"}));
    // Drops what the failed read left behind, so that the checks below see only the save's own
    // message and requests.
    rig.messages.shown.clear();
    rig.drive.clearTraffic();

    EXPECT_FALSE(rig.commands.SaveParametersToDrive());
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_TRUE(rig.messages.shown[0].text.startsWith(
        QStringLiteral("Download refused: 8 of the 16 parameters (Amplitude3, Phase3, ")));
    EXPECT_TRUE(rig.requestsHex().empty());
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    EXPECT_TRUE(rig.busy.changes.empty());

    // One entry left: the message says so in the singular.
    rig.app.ParametersKnown.fill(true);
    // Entry 15 stays unknown through the restore below, which must succeed all the same.
    rig.app.ParametersKnown[15] = false;
    EXPECT_EQ(parameters::DownloadRefusedUnknown(parameters::UnknownParameterNames(rig.app)),
              QStringLiteral("Download refused: 1 of the 16 parameters (Motor Stop Mode) has not "
                             "been read from the drive or loaded from a file since the port was "
                             "opened. Read the set again (Drive > Connect To Drive: Close, then "
                             "Open) or load a parameter file (File > Open). Nothing was "
                             "written."));

    rig.messages.shown.clear();
    EXPECT_TRUE(rig.commands.RestoreFactorySettings());
    // Sixteen writes and the commit. The refused save added nothing to the traffic since it was
    // cleared, so this count belongs to the restore alone.
    EXPECT_EQ(rig.requestsHex().size(), 17U);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
}

// Scaling must round to the nearest step: 0.98 * 1024 = 1003.52 becomes 1004 (03 EC), where
// cutting off the fraction would send 1003 (03 EB).
TEST(SaveParametersToDrive, ACurrentOf098AmperesGoesOutAs1004) {
    MainCommandRig rig;
    rig.app.DriveParameters[2] = 0.98F;  // 1003.52
    rig.commands.SaveParametersToDrive();
    ASSERT_GE(rig.requestsHex().size(), 3U);
    EXPECT_EQ(rig.requestsHex()[2], "01 06 00 1F 03 EC B9 71");
    EXPECT_EQ(rig.drive.model().reg(31), 1004);
}

TEST(SaveParametersToDrive, PortClosedSendsNothing) {
    MainCommandRig rig;
    // The port is closed before the command starts, so the save has to notice it by itself, ahead
    // of the busy state and the first request.
    rig.drive.close();

    EXPECT_FALSE(rig.commands.SaveParametersToDrive());

    EXPECT_TRUE(rig.drive.requests().empty());
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Please configure COM first!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Com Error!"));
    EXPECT_TRUE(rig.busy.changes.empty());
}

// Without a times limit the fault does not wear off, so all attempts at register 0 fail. The
// expected list is made from the first request itself: it checks that there are exactly four and
// that they are identical.
TEST(SaveParametersToDrive, ASilentDriveEndsWithAFailureMessage) {
    MainCommandRig rig;
    rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
    rig.drive.setFault({.fault = sim::Fault::Silent});

    EXPECT_FALSE(rig.commands.SaveParametersToDrive());

    // The first register gives up after four attempts; nothing follows it, no commit.
    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>(4, rig.requestsHex().front()));
    // One message for the whole failure. The factory restore differs: it shows kCheckConnection
    // for each register that gives up.
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown.back().text,
              QStringLiteral("Save To Drive stopped: the drive did not take register 0 "
                             "\"Proportional Gain\". Nothing was committed to the EEPROM. "
                             "Check the connection and try again."));
    EXPECT_EQ(rig.messages.shown.back().title, QStringLiteral("Prompt!"));
    EXPECT_EQ(rig.messages.shown.back().icon, MessageIcon::Warning);
    EXPECT_EQ(rig.messages.count(QStringLiteral("Download successfully!")), 0);
    EXPECT_TRUE(rig.app.link.CommFault);
}

// CommFault is often true already (the current-loop window leaves it so when idle): the
// outcome must come from this command's own writes. A register that gives up ends the save
// there: the registers before it went, no commit does.
TEST(SaveParametersToDrive, OneRegisterThatGivesUpFailsTheCommand) {
    MainCommandRig rig;
    rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
    // Set before the save so that the flag cannot tell the outcome. A save that judged itself by
    // CommFault could not tell this old fault from its own.
    rig.app.link.CommFault = true;
    // Register 255 is entry 14, the last but one in the set. The drive takes entries 0 to 13
    // normally, and only register 33 and the commit would be left after it.
    rig.drive.setFault({.fault = sim::Fault::SilentFromRegister, .fromRegister = 255});

    EXPECT_FALSE(rig.commands.SaveParametersToDrive());

    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{QStringLiteral(
                  "Save To Drive stopped: the drive did not take register 255 \"Input Pulse "
                  "Mode\". Nothing was committed to the EEPROM. Check the connection and try "
                  "again.")}));
    const auto requests = rig.requestsHex();
    for (const std::string& request : requests) EXPECT_NE(request, kCommitHex);
    // The fourteen registers before it once, register 255 four times, register 33 never.
    EXPECT_EQ(requests.size(), 14U + 4U);
    // requests[14] is the first attempt at register 255, so an equal last frame shows that the
    // save ended on its retries and did not move on to register 33.
    EXPECT_EQ(requests.back(), requests[14]);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
}

// A value outside the tool's range (a loaded file may hold one) is written only when the
// user says so: No sends nothing, Yes the whole set and its commit.
TEST(SaveParametersToDrive, AValueOutsideItsRangeIsWrittenOnlyWhenAskedFor) {
    struct Case {
        ui::MessageAnswer answer;
        bool written;
    };
    for (const Case c : {Case{ui::MessageAnswer::No, false}, Case{ui::MessageAnswer::Yes, true}}) {
        SCOPED_TRACE(c.written);
        MainCommandRig rig;
        // Entry 3 is 5000, above the tool's limit of 512 but within the 0 to 65535 a register can
        // carry. That makes it a question for the user and not a refusal.
        rig.app.DriveParameters = {1000, 200, 1.0F, 5000, 0, 0,    0, 0,
                                   128,  128, 50,   2000, 0, 1000, 0, 0};
        rig.messages.answers = {c.answer};

        EXPECT_EQ(rig.commands.SaveParametersToDrive(), c.written);

        ASSERT_FALSE(rig.messages.shown.empty());
        const ui::Message& asked = rig.messages.shown[0];
        EXPECT_EQ(asked.text,
                  QStringLiteral("The set holds values outside the tool's ranges: User Set Micro "
                                 "Step = 5000 (1..512).\n\nWrite them to the drive and commit "
                                 "them to the EEPROM anyway?"));
        EXPECT_EQ(asked.buttons, ui::MessageButtons::YesNo);
        if (c.written) {
            // On Yes the value goes out as it is, 5000 and not a clamped 512, together with the
            // rest of the set and the commit.
            EXPECT_EQ(rig.requestsHex(), wholeSetHex({1000, 200, 1024, 5000, 0, 0, 0, 0, 128, 128,
                                                      50, 2000, 0, 1000, 0, 0}));
            EXPECT_EQ(rig.messages.shown.back().text, QStringLiteral("Download successfully!"));
        } else {
            EXPECT_TRUE(rig.requestsHex().empty());
            EXPECT_EQ(rig.messages.shown.size(), 1U);
        }
    }
}

// The counterpart of the failing case: with CommFault already true, a save whose own writes all
// succeed must report success. It also leaves the flag as it found it.
TEST(SaveParametersToDrive, AnEarlierCommFaultDoesNotSpoilASuccess) {
    MainCommandRig rig;
    rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
    rig.app.link.CommFault = true;
    EXPECT_TRUE(rig.commands.SaveParametersToDrive());
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{QStringLiteral("Download successfully!")});
    EXPECT_TRUE(rig.app.link.CommFault);
}

// The limit applies to the scaled word, while the message quotes the value as entered: 70 A would
// be 70 * 1024 = 71680, above 65535. The other rows are one above the top, one below zero, and
// NaN, which compares false with both bounds and so slips through a plain "too low or too high"
// test. The single message also shows that the refusal comes without the question about the tool's
// ranges.
TEST(SaveParametersToDrive, AValueThatCannotBeSentStopsItBeforeAnyWrite) {
    struct Row {
        int index;
        float value;
        QString text;
    };
    const std::vector<Row> table{
        {2, 70.0F,
         "Download refused: \"User Set Current Value\" = 70 cannot be sent to register 31, which "
         "takes 0 to 65535. Nothing was written."},
        {13, 65536.0F,
         "Download refused: \"Moderato Control Coefficient\" = 65536 cannot be sent to register "
         "153, which takes 0 to 65535. Nothing was written."},
        {5, -1.0F,
         "Download refused: \"Phase1\" = -1 cannot be sent to register 65, which takes 0 to "
         "65535. Nothing was written."},
        {15, std::nanf(""),
         "Download refused: \"Motor Stop Mode\" = nan cannot be sent to register 33, which "
         "takes 0 to 65535. Nothing was written."},
    };
    for (const Row& row : table) {
        MainCommandRig rig;
        rig.app.DriveParameters[row.index] = row.value;

        EXPECT_FALSE(rig.commands.SaveParametersToDrive());

        EXPECT_TRUE(rig.drive.requests().empty()) << row.index;
        ASSERT_EQ(rig.messages.shown.size(), 1U);
        EXPECT_EQ(rig.messages.shown[0].text, row.text);
        EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt!"));
        EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(rig.busy.changes.empty());
    }
}

// --- Restore Factory Setting ---------------------------------------------------------------

TEST(RestoreFactorySettings, WritesTheDefaultsAndCommitsLeavingTheSetAlone) {
    MainCommandRig rig;
    // 77 is not among the factory words, so a register that the restore skipped would show up in
    // the EEPROM check below.
    for (int i = 0; i < 16; ++i) rig.drive.model().setReg(StoredRegister(i), 77);
    rig.app.DriveParameters = {1100, 250, 2.5F, 16,   3500, 1608, 10, 20,
                               30,   40,  60,   1500, 1,    6000, 6,  1};
    // A copy to compare with afterwards: the restore sends the defaults straight to the drive and
    // must not put them into the tool's own set.
    const auto before = rig.app.DriveParameters;
    std::uint64_t finishedUs = 0;
    rig.messages.onShow = [&](const ui::Message& message) {
        // The question has the same title but Yes and No buttons, so testing for Ok picks out the
        // closing message alone. Its time marks the end of the commit's waits.
        if (message.title == QStringLiteral("Veltrane") && message.buttons == MessageButtons::Ok) {
            finishedUs = rig.clock.nowUs();
            EXPECT_FALSE(rig.busy.busy);
        }
    };

    EXPECT_TRUE(rig.commands.RestoreFactorySettings());

    const auto requests = rig.requestsHex();
    EXPECT_EQ(requests, wholeSetHex(kFactoryWords));
    ASSERT_EQ(requests.size(), 17U);
    EXPECT_EQ(requests[2], "01 06 00 1F 04 00 BA CC");  // 1 A as 1024
    EXPECT_EQ(rig.app.DriveParameters, before);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rig.drive.model().eeprom(StoredRegister(i)), kFactoryWords[i]);

    ASSERT_EQ(rig.messages.shown.size(), 2U);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Are you sure to continue?"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Veltrane"));
    EXPECT_EQ(rig.messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(rig.messages.shown[1].text, QStringLiteral("Restore factory setting successfully."));
    EXPECT_EQ(rig.messages.shown[1].title, QStringLiteral("Veltrane"));
    EXPECT_EQ(rig.messages.shown[1].icon, MessageIcon::Information);
    EXPECT_EQ(rig.busy.changes, (std::vector<bool>{true, false}));

    const auto times = requestTimes(rig.drive);
    // No 50 ms pause after the last register (33): the commit follows at once.
    const std::int64_t pauseSkippedUs = gapUs(times, 14) - gapUs(times, 15);
    // Gap 14 runs from register 255 to register 33 and includes the pause; gap 15 runs from
    // register 33 to the commit and does not. The exchange time is in both and cancels out, which
    // leaves the 50 ms, with 3 ms of tolerance.
    EXPECT_GE(pauseSkippedUs, 50'000);
    EXPECT_LE(pauseSkippedUs, 53'000);
    // The commit's reply is looked for 52 + 1000 ms after the request, the poll wait (50 ms)
    // checks it, 500 ms pass, then the post-wait (52 ms): 1654 ms at least.
    const std::int64_t commitUs =
        static_cast<std::int64_t>(finishedUs) - static_cast<std::int64_t>(times.back());
    EXPECT_GE(commitUs, 1'654'000);
    // The ceiling is 16 ms above the minimum, less than one 50 ms poll. A second poll would bring
    // the time to 1704 ms and fail here.
    EXPECT_LE(commitUs, 1'670'000);
}

TEST(RestoreFactorySettings, NoSendsNothing) {
    MainCommandRig rig;
    rig.messages.answers = {MessageAnswer::No};

    EXPECT_FALSE(rig.commands.RestoreFactorySettings());

    EXPECT_TRUE(rig.drive.requests().empty());
    EXPECT_EQ(rig.messages.texts(),
              std::vector<QString>{QStringLiteral("Are you sure to continue?")});
    // The question comes before the busy state, so a No leaves no trace of a command that had
    // begun.
    EXPECT_TRUE(rig.busy.changes.empty());
}

// Calls the commit step directly, without the question and the sixteen writes. One silent request
// makes the first attempt fail and the second succeed, so the gap between the two requests is the
// full cost of a failed attempt.
TEST(RestoreFactorySettings, TheCommitRetriesWithItsLongWaits) {
    MainCommandRig rig;
    rig.drive.setFault({.fault = sim::Fault::Silent, .times = 1});
    // Taken before the call, since the lamp may already have pictures recorded. The commit must
    // add none, even when it retries.
    const std::size_t lampChanges = rig.lamp.pictures.size();

    EXPECT_TRUE(rig.commands.CommitFactoryEeprom());

    EXPECT_EQ(rig.requestsHex(), (std::vector<std::string>{kCommitHex, kCommitHex}));
    // A silent attempt: 52 ms pre-wait, 1000 ms, 11 polls of 50 ms, then 500 ms before the
    // request goes again: 2102 ms at least.
    const auto times = requestTimes(rig.drive);
    EXPECT_GE(gapUs(times, 0), 2'102'000);
    // A twelfth poll would make it 2152 ms, so this ceiling also pins the number of polls at
    // eleven.
    EXPECT_LE(gapUs(times, 0), 2'150'000);
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.lamp.pictures.size(), lampChanges);
}

// Unlike the save, the restore carries on after a register gives up, so all sixteen use their four
// attempts: 64 requests, and 12 more for the commit.
TEST(RestoreFactorySettings, ASilentDriveEndsWithAFailureMessage) {
    MainCommandRig rig;
    rig.drive.setFault({.fault = sim::Fault::Silent});

    EXPECT_FALSE(rig.commands.RestoreFactorySettings());

    // Sixteen writes of four attempts, then twelve commit attempts.
    EXPECT_EQ(rig.drive.requests().size(), 16U * 4U + 12U);
    EXPECT_EQ(rig.messages.count(kCheckConnection), 17);
    // The question, one kCheckConnection for each of the sixteen registers and one for the commit,
    // then the closing failure: 1 + 17 + 1 = 19.
    ASSERT_EQ(rig.messages.shown.size(), 19U);
    EXPECT_EQ(rig.messages.shown.back().text,
              QStringLiteral("Restore factory setting failed: the drive did not answer. Check the "
                             "connection."));
    EXPECT_EQ(rig.messages.shown.back().title, QStringLiteral("Veltrane"));
    EXPECT_EQ(rig.messages.shown.back().icon, MessageIcon::Warning);
    EXPECT_EQ(rig.messages.count(QStringLiteral("Restore factory setting successfully.")), 0);
    EXPECT_TRUE(rig.app.link.CommFault);
}

TEST(RestoreFactorySettings, AnErrorEndsTheWritesAndTheCommitStillRuns) {
    MainCommandRig rig;
    // Four silent requests are just enough for register 0 to give up. The drive answers again
    // after that, so the commit itself goes through on its first attempt.
    rig.drive.setFault({.fault = sim::Fault::Silent, .times = 4});
    bool thrown = false;
    rig.messages.onShow = [&](const ui::Message& message) {
        if (message.text == kCheckConnection && !thrown) {
            // Set before the throw so that it happens once. The exception leaves through the
            // message box into the write loop, which stands in for an error in the middle of the
            // writes.
            thrown = true;
            throw std::runtime_error("Overflow");
        }
    };

    EXPECT_FALSE(rig.commands.RestoreFactorySettings());

    // Register 0 four times, then straight to the commit.
    EXPECT_EQ(rig.requestsHex(),
              (std::vector<std::string>{writeHex(0, 1000), writeHex(0, 1000), writeHex(0, 1000),
                                        writeHex(0, 1000), kCommitHex}));
    // In order: the question, kCheckConnection for register 0, the text of the exception, and the
    // closing warning. The command counts as failed although the commit was answered.
    ASSERT_EQ(rig.messages.shown.size(), 4U);
    EXPECT_EQ(rig.messages.shown[2].text, QStringLiteral("Overflow"));
    EXPECT_EQ(rig.messages.shown[2].title, QStringLiteral("Write data error"));
    EXPECT_EQ(rig.messages.shown[2].icon, MessageIcon::Warning);
    EXPECT_EQ(rig.messages.shown[3].title, QStringLiteral("Veltrane"));
    EXPECT_EQ(rig.messages.shown[3].icon, MessageIcon::Warning);
    // The busy state must end even when an exception cuts the writes short, or the window would
    // stay blocked.
    EXPECT_EQ(rig.busy.changes, (std::vector<bool>{true, false}));
}

// --- Write EEPROM --------------------------------------------------------------------------

TEST(WriteEeprom, CommitsOnce) {
    MainCommandRig rig;
    // Sends the commit alone: no parameter writes before it and no question to the user.
    EXPECT_TRUE(rig.commands.WriteEeprom());
    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{kCommitHex});
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Write EEprom OK!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
}

// Two messages are expected: kCheckConnection when the attempts run out, then the command's own
// failure text.
TEST(WriteEeprom, AFailedCommitIsReported) {
    MainCommandRig rig;
    rig.drive.setFault({.fault = sim::Fault::Silent});
    EXPECT_FALSE(rig.commands.WriteEeprom());
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{kCheckConnection,
                                    QStringLiteral("Write EEPROM failed: the drive did not "
                                                   "answer. Check the connection.")}));
    EXPECT_EQ(rig.messages.shown.back().title, QStringLiteral("Prompt"));
}

// --- Sharing the link with windows ---------------------------------------------------------

TEST(ParameterCommands, ACommandStartedInsideAnotherWaitSendsNothing) {
    using Command = bool (ui::main::ParameterCommands::*)();
    // Pairs a command with the complete list of messages it may show when the link is taken.
    struct Row {
        Command command;
        std::vector<QString> texts;
    };
    const QString busy = QStringLiteral(
        " failed: another command is using the drive. Try again when it has finished.");
    // The restore is the one row with two messages: it asks before it finds the link in use, so
    // the refusal follows the answer.
    const std::vector<Row> table{
        {&ui::main::ParameterCommands::SaveParametersToDrive, {"Download" + busy}},
        {&ui::main::ParameterCommands::ReadDriveSetting, {"Read drive setting" + busy}},
        {&ui::main::ParameterCommands::WriteEeprom, {"Write EEPROM" + busy}},
        {&ui::main::ParameterCommands::RestoreFactorySettings,
         {QStringLiteral("Are you sure to continue?"), "Restore factory setting" + busy}},
    };
    for (const Row& row : table) {
        MainCommandRig rig;
        rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
        // A marker unlike the factory value of 1000. If the refused command or the window's read
        // stored anything in entry 0, the check at the end would see it.
        rig.app.DriveParameters[0] = 7.0F;
        // Starts as true, so the check below fails too if the callback does not run at all.
        bool succeeded = true;
        // A click on a drive command while a window's read waits for its reply.
        rig.clock.at(rig.clock.nowUs() + 20'000,
                     [&] { succeeded = (rig.commands.*row.command)(); });

        // The click comes 20 ms into this read. The read must still finish normally, which shows
        // that the refused command did not disturb the exchange under way.
        EXPECT_EQ(rig.link.read(0), link::TxResult::Done);

        EXPECT_FALSE(succeeded);
        EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{readHex(0)});
        EXPECT_EQ(rig.messages.texts(), row.texts);
        EXPECT_FALSE(rig.app.link.CommFault);
        EXPECT_EQ(rig.app.DriveParameters[0], 7.0F);
    }
}

TEST(ParameterCommands, TheLinkStaysBusyForTheWholeCommand) {
    MainCommandRig rig;
    rig.app.DriveParameters = parameters::FactoryDefaults();  // in the tool's ranges
    auto owner = std::make_shared<int>();
    // Both stay empty until the held-back action runs, so "has not run yet" can be told apart from
    // a count of zero.
    std::optional<std::size_t> requestsWhenIdle;
    std::optional<std::size_t> messagesWhenIdle;
    bool queued = false;
    rig.clock.everyEvents([&] {
        // Waits for the save's first request, so the action is queued while the link is in use.
        // The flag keeps later event rounds from queueing it again.
        if (queued || rig.drive.requests().empty()) return;
        queued = true;
        // A window holds its action back until the save has ended.
        rig.link.whenIdle(owner, [&] {
            requestsWhenIdle = rig.drive.requests().size();
            messagesWhenIdle = rig.messages.shown.size();
        });
    });

    EXPECT_TRUE(rig.commands.SaveParametersToDrive());
    // The action must not run inside the save, not even in the pauses between two writes; it waits
    // for the event loop.
    EXPECT_FALSE(requestsWhenIdle);
    rig.clock.runPosted();  // the event loop, once the command has returned

    ASSERT_TRUE(requestsWhenIdle);
    // Seventeen requests and one message mean that the action saw the finished command: the commit
    // was sent and the success message already shown.
    EXPECT_EQ(*requestsWhenIdle, 17U);
    EXPECT_EQ(*messagesWhenIdle, 1U);
}

}  // namespace
}  // namespace veltrane::testing
