// read, write, diff and factory-reset against the simulated drive: the frames on the wire,
// what lands in the drive and its EEPROM, and what the user reads on the two streams.

#include <map>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "cli_rig.h"
#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"
#include "support/frames.h"

namespace veltrane::testing {
namespace {

using parameters::StoredRegister;

// Register words in entry order, which is not ascending register number: entry 2 is register 31,
// entry 4 is register 64 and entry 15 is register 33. Words are what the wire carries, so the
// current is scaled: 2560 / 1024 = 2.5 A. The entries 4 and 5 are wide enough (3500, 1608) to use
// both bytes of a word.
const std::array<std::uint16_t, 16> kCustomWords{1100, 250, 2560, 16,   3500, 1608, 10, 20,
                                                 30,   40,  60,   1500, 1,    6000, 6,  1};
// Same entry order as kCustomWords and different from it in all sixteen places, so a register that
// a write or a reset skips shows up when one set is laid over the other. Entry 2 is 1 A, 1 x 1024
// = 1024.
const std::array<std::uint16_t, 16> kFactoryWords{1000, 200, 1024, 1,    0, 0,    0, 0,
                                                  128,  128, 50,   2000, 0, 1000, 0, 0};
// Function 06 writes one register: 00 0C is register 12, 00 01 the value 1, and the last two bytes
// are the CRC. It is spelled out by hand so that the expected frame does not depend on the code
// that builds frames.
const std::string kCommitHex = "01 06 00 0C 00 01 88 09";

// Sets the simulated drive's registers directly rather than over the line, so the preparation
// leaves no requests in the traffic that the tests compare afterwards.
void loadWords(sim::DriveModel& model, const std::array<std::uint16_t, 16>& words) {
    for (int i = 0; i < 16; ++i) model.setReg(StoredRegister(i), words[i]);
}

// The sixteen reads alone, with no probe in front: the first read of the set already serves to
// find the drive. A command that only reads must match this list exactly, so one extra request or
// a write fails the comparison.
std::vector<std::string> readSetHex() {
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) out.push_back(readHex(StoredRegister(i)));
    return out;
}

// The read that shows the line, each register written and read back, in register order,
// then the commit.
std::vector<std::string> writeSetHex(const std::array<std::uint16_t, 16>& words, bool commit) {
    // The result holds 1 + 16 x 2 = 33 frames, or 34 with the commit. The write for entry i is
    // therefore at index 1 + 2i and its read-back at 2 + 2i, positions other tests count on.
    std::vector<std::string> out{kLineProbeHex};
    for (int i = 0; i < 16; ++i) {
        out.push_back(writeHex(StoredRegister(i), words[i]));
        out.push_back(readHex(StoredRegister(i)));
    }
    // The commit comes after the last read-back, so the EEPROM takes the set once the registers
    // have been checked.
    if (commit) out.push_back(kCommitHex);
    return out;
}

// A parameter file as the windows write it.
QByteArray fileWith(const std::array<float, 16>& values) {
    // Values are in the units the user sees, not register words: entry 2 is given as 2.5
    // (amperes), where loadWords takes 2560.
    std::array<QString, 16> names;
    for (int i = 0; i < 16; ++i) {
        const std::string_view name = parameters::kStoredParameters[i].name;
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        names[i] = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    return parameters::FormatParameterFile(names, values);
}

// googletest builds a new fixture object for each test, so each gets its own empty directory,
// deleted with its files when the fixture goes. Tests can reuse names such as set.txt without
// meeting one another's files.
class ParameterFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Returns the full path, ready to be a command argument. The QFile is closed when it goes out
    // of scope, so the bytes are flushed before the command under test opens the file.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file; a caller that
    // must tell them apart has to check for itself.
    static QByteArray readAll(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// --- read -------------------------------------------------------------------------------

TEST(CliRead, PrintsTheSetInTheWindowsFileFormatReadInRegisterOrder) {
    CliRig rig;
    loadWords(rig.drive.model(), kCustomWords);
    // Replaces the 1100 that loadWords put there, so it has to come second. As a signed 16-bit
    // number 0xFFFF would print as -1.
    rig.drive.model().setReg(0, 0xFFFF);  // unsigned: 65535, never -1

    EXPECT_EQ(rig.run({"read"}), cli::kExitOk) << rig.errText().toStdString();

    EXPECT_EQ(rig.requestsHex(), readSetHex());
    // Standard output takes LF lines; the windows' files (read -o) keep CR LF.
    const QByteArray text = rig.out;
    // The blank before the line end belongs to the format, and the comparison is exact about it.
    EXPECT_TRUE(text.startsWith("Proportional Gain = 65535 \nIntegral Gain = 250 \n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("User Set Current Value = 2.5 \n"));
    EXPECT_TRUE(text.endsWith("Motor Stop Mode = 1 \n"));
    EXPECT_FALSE(text.contains('\r'));
    // What the windows' "Open" reads.
    const auto parsed = parameters::ParseParameterFile(text);
    // Stops the test here if the text did not parse, since the values checked next would mean
    // nothing.
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    // 2560 / 1024 is exactly 2.5 and a float holds that exactly, so plain equality is enough.
    EXPECT_EQ(parsed.values[2], 2.5F);
    EXPECT_TRUE(rig.err.isEmpty());
}

TEST(CliRead, JsonGivesNameRegisterAndValue) {
    CliRig rig;
    loadWords(rig.drive.model(), kCustomWords);
    // 1000 / 1024 = 0.9765625, which to two decimals is 0.98. The word 1000 is chosen because the
    // rounding is visible; 2560 would come out even.
    rig.drive.model().setReg(31, 1000);  // 0.9765625 A, held as 0.98

    ASSERT_EQ(rig.run({"read", "--json"}), cli::kExitOk);

    const QJsonArray set = QJsonDocument::fromJson(rig.out).array();
    // Text that is not valid JSON gives an empty array, so this check also catches a parse failure
    // before the elements are indexed.
    ASSERT_EQ(set.size(), 16);
    EXPECT_EQ(set[0].toObject()["name"].toString(), "Proportional Gain");
    EXPECT_EQ(set[2].toObject()["register"].toInt(), 31);
    // Compared as a double: the float 0.98 widened to double is about 0.98000002 and would fail,
    // so the JSON must carry the short decimal.
    EXPECT_EQ(set[2].toObject()["value"].toDouble(), 0.98);
    EXPECT_EQ(set[15].toObject()["name"].toString(), "Motor Stop Mode");
    // The last entry has register 33, lower than the 64 of entry 4: the array follows the order of
    // the set and not the register numbers.
    EXPECT_EQ(set[15].toObject()["register"].toInt(), 33);
}

TEST(CliRead, ASilentRegisterNamesItselfAndLeavesNoFile) {
    CliRig rig;
    // Register 64 is entry 4, so the four entries before it are answered and the failure falls in
    // the middle of the set.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 64});
    QTemporaryDir dir;
    const QString file = dir.filePath("set.txt");

    EXPECT_EQ(rig.run({"read", "-o", file}), cli::kExitSilent);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading register 64 (Amplitude1): the drive did not answer on sim\n");
    // Four values had been read by then; a file holding part of a set must not be left behind,
    // since it could be mistaken for a whole one.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(rig.out.isEmpty());
}

TEST(CliRead, RepliesThatFailTheirCheckAreNotASilentDrive) {
    CliRig rig;
    // Replies arrive but do not pass the CRC. That has its own exit code, because the remedy is
    // the line or the baud rate and not a drive that is off.
    rig.drive.setFault({sim::Fault::CorruptCrc});

    EXPECT_EQ(rig.run({"read"}), cli::kExitCheckFailed);

    // The rejected bytes are shown as received. 03 E8 in them is 1000, the factory proportional
    // gain that the drive starts with.
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading register 0 (Proportional Gain): a reply with a bad CRC "
              "(noise on the line or another baud rate) (01 03 00 02 03 E8 B4 E4)\n");
    // Twelve attempts at the first register, no more.
    EXPECT_EQ(rig.drive.requests().size(), 12U);
}

// --- write ------------------------------------------------------------------------------

TEST_F(ParameterFiles, ReadThenWriteRoundTripsWithEachRegisterReadBackAndOneCommit) {
    // Two rigs are two separate drives: what reaches the target can have come only through the
    // file.
    CliRig source;
    loadWords(source.drive.model(), kCustomWords);
    const QString file = path("set.txt");
    // The test stops here on failure, as there would be no file for the second half to write.
    ASSERT_EQ(source.run({"read", "-o", file}), cli::kExitOk) << source.errText().toStdString();
    EXPECT_TRUE(source.out.isEmpty()) << "-o writes the file, not standard output";

    CliRig target;  // a drive at its factory settings
    EXPECT_EQ(target.run({"write", file}), cli::kExitOk) << target.errText().toStdString();

    EXPECT_EQ(target.requestsHex(), writeSetHex(kCustomWords, true));
    for (int i = 0; i < 16; ++i) {
        // Checks the EEPROM copy and not the working registers, which would hold the values even
        // without a commit.
        EXPECT_EQ(target.drive.model().eeprom(StoredRegister(i)), kCustomWords[i]) << i;
    }
    // One commit covers the whole set; a commit after each register would give 16 here.
    EXPECT_EQ(target.drive.model().eepromCommits(), 1);
    EXPECT_EQ(target.errText(), "Wrote 16 parameters and committed them to EEPROM\n");
}

TEST_F(ParameterFiles, NoCommitLeavesTheEepromAlone) {
    CliRig rig;
    const QString file =
        write("set.txt",
              fileWith({1100, 250, 2.5F, 16, 3500, 1608, 10, 20, 30, 40, 60, 1500, 1, 6000, 6, 1}));

    EXPECT_EQ(rig.run({"write", file, "--no-commit", "--quiet"}), cli::kExitOk);

    // Leaving out the commit changes nothing else: the probe, the writes and the read-backs are
    // the same 33 frames.
    EXPECT_EQ(rig.requestsHex(), writeSetHex(kCustomWords, false));
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    // The working register does change: 2.5 A x 1024 = 2560. Only the EEPROM step was skipped.
    EXPECT_EQ(rig.drive.model().reg(31), 2560);
    // --quiet keeps only the warning that the values are not in the EEPROM.
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: warning: 16 parameters are not in the drive's EEPROM (lost at "
              "power-off); \"veltrane-cli commit\" commits them\n");
}

// "commit": the EEPROM commit alone, after the read that learns the line; nothing is left
// uncommitted, so no warning.
TEST_F(ParameterFiles, CommitSendsRegister12AloneAndWarnsOfNothing) {
    CliRig rig;
    EXPECT_EQ(rig.run({"commit"}), cli::kExitOk);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
    // back() on an empty vector is undefined, so the test must stop here if nothing was sent.
    ASSERT_FALSE(rig.requestsHex().empty());
    // Function 6, register 12, value 1, the same request as kCommitHex. It is compared as the last
    // frame because the probe read goes before it.
    EXPECT_EQ(rig.requestsHex().back(), link::toHex(testing::requestFrame(6, 12, 1)));
    EXPECT_EQ(rig.errText(), "Committed to EEPROM\n");
}

// The factory set as the windows write it, one line per parameter in register order, with
// lines replaced by index (an empty replacement leaves the line out) and lines added at the end.
QByteArray setFile(const std::map<int, QByteArray>& replaced = {}, const QByteArray& extra = {}) {
    QByteArray out;
    for (int i = 0; i < 16; ++i) {
        const auto found = replaced.find(i);
        if (found != replaced.end()) {
            if (!found->second.isEmpty()) out += found->second + "\r\n";
            continue;
        }
        out += QByteArray(parameters::kStoredParameters[i].name.data(),
                          static_cast<qsizetype>(parameters::kStoredParameters[i].name.size())) +
               "= " +
               QByteArray::number(static_cast<double>(parameters::kStoredParameters[i].factory)) +
               " \r\n";
    }
    return out + extra;
}

// Sixteen lines, each "= 1" (Idle Current Delay 10, the least it takes).
QByteArray goodLines() {
    return setFile({{0, "Proportional Gain = 1 "},
                    {1, "Integral Gain = 1 "},
                    {3, "User Set Micro Step = 1 "},
                    {2, "User Set Current Value = 1 "},
                    {4, "Amplitude1 = 1 "},
                    {5, "Phase1 = 1 "},
                    {6, "Amplitude2 = 1 "},
                    {7, "Phase2 = 1 "},
                    {8, "Amplitude3 = 1 "},
                    {9, "Phase3 = 1 "},
                    {10, "Idle Current = 1 "},
                    {11, "Idle Current Delay = 10 "},
                    {12, "Input Pulse Filter Enable = 1 "},
                    {13, "Moderato Control Coefficient = 1 "},
                    {14, "Input Pulse Mode = 1 "},
                    {15, "Motor Stop Mode = 1 "}});
}

// One bad file, the options that go after its name, and a part of the message it must cause. The
// text is a fragment because the file's path, which differs from run to run, comes first in the
// message.
struct BadFileCase {
    const char* name;
    QByteArray contents;
    QStringList options;
    const char* expectedInMessage;
};
// googletest prints a parameter through this function when a case fails or is listed. Without it
// the whole row would be dumped, and some rows hold 100000 bytes.
void PrintTo(const BadFileCase& row, std::ostream* out) {
    *out << row.name;
}

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base next to the one from ParameterFiles.
class BadFiles : public ParameterFiles, public ::testing::WithParamInterface<BadFileCase> {};

// Neither write nor diff touches the drive for a file that is not exactly a set the windows
// would accept; the message names the line.
TEST_P(BadFiles, SendNothingAndNameTheLine) {
    // Both commands run on identical contents, so write and diff cannot come to differ in which
    // files they refuse. The rig is new for each, which keeps the counts and messages apart.
    for (const char* command : {"write", "diff"}) {
        CliRig rig;
        const QString file = write("bad.txt", GetParam().contents);

        EXPECT_EQ(rig.run(QStringList{command, file} + GetParam().options), cli::kExitFileInvalid)
            << command;

        // The file is checked in full before the port is opened, so a bad line near the end cannot
        // leave a drive with half a set.
        EXPECT_EQ(rig.opens, 0) << "the port is not even opened";
        EXPECT_TRUE(rig.drive.requests().empty());
        EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: " + file + ": "))
            << rig.errText().toStdString();
        EXPECT_TRUE(rig.errText().contains(GetParam().expectedInMessage))
            << rig.errText().toStdString();
        EXPECT_TRUE(rig.errText().endsWith("Nothing was sent.\n")) << rig.errText().toStdString();
        EXPECT_EQ(rig.errText().count('\n'), 1) << "one line";
        // Values and names of 100000 characters are cut to their opening characters plus the total
        // length; without that the message would be as long as the file's line.
        EXPECT_LT(rig.errText().size(), 400) << "a line to read, whatever the file holds";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFileCase{"NotANumber", setFile({{4, "Amplitude1 = abc "}}), {}, "Line 5: \"abc\""},
        BadFileCase{"NoEquals", setFile({{2, "User Set Current Value 1"}}), {}, "Line 3: "},
        BadFileCase{"TooShort",
                    setFile({{10, ""}, {11, ""}, {12, ""}, {13, ""}, {14, ""}, {15, ""}}),
                    {},
                    "Idle Current, Idle Current Delay, Input Pulse Filter Enable, Moderato "
                    "Control Coefficient, Input Pulse Mode, Motor Stop Mode are missing"},
        BadFileCase{"Misspelt",
                    setFile({{1, "Integal Gain = 200 "}}),
                    {},
                    "Line 2: \"Integal Gain\" is not a parameter name"},
        BadFileCase{"Seventeenth",
                    setFile({}, "Phase1 = 5 \r\n"),
                    {},
                    "Line 17: Phase1 again; line 6 names it already."},
        BadFileCase{"Garbage",
                    setFile({}, "hello\r\n"),
                    {},
                    "Line 17: \"hello\" is not a \"name = value\" line."},
        BadFileCase{"TwoEquals",
                    setFile({{0, "Proportional Gain = 1000 = 2"}}),
                    {},
                    "Line 1: more than one \"=\""},
        BadFileCase{"CannotBeSent",
                    setFile({{4, "Amplitude1 = 70000 "}}),
                    {},
                    "Line 5: Amplitude1 70000 is outside 0..3500, the range the windows accept."},
        BadFileCase{"GainTheWindowsRefuse",
                    setFile({{0, "Proportional Gain = 3001 "}}),
                    {},
                    "Line 1: Proportional Gain 3001 is outside 0..3000"},
        BadFileCase{"MicroStepTheWindowsRefuse",
                    setFile({{3, "User Set Micro Step = 60000 "}}),
                    {},
                    "Line 4: User Set Micro Step 60000 is outside 1..512"},
        BadFileCase{"CurrentTheWindowsRefuse",
                    setFile({{2, "User Set Current Value = 7.5 "}}),
                    {},
                    "Line 3: User Set Current Value 7.5 is outside 0..7 A"},
        BadFileCase{"Fraction",
                    setFile({{4, "Amplitude1 = 50.5 "}}),
                    {},
                    "Line 5: Amplitude1 50.5 cannot be held by register 64, which holds whole "
                    "numbers; the nearest value it holds is 50 (--round sends that)."},
        // Its Single is 1001: the text tells.
        BadFileCase{"FractionASingleCannotHold",
                    setFile({{0, "Proportional Gain = 1001.00001 "}}),
                    {},
                    "Line 1: Proportional Gain 1001.00001 cannot be held by register 0, which "
                    "holds whole numbers; the nearest value it holds is 1001 (--round sends "
                    "that)."},
        BadFileCase{"FractionASingleCannotHoldByPosition",
                    setFile({{0, "Whatever = 1001.00001 "}}),
                    {"--by-position"},
                    "Line 1: Proportional Gain 1001.00001 cannot be held by register 0"},
        BadFileCase{"FractionASingleCannotHoldInJson",
                    R"([{"name": "Proportional Gain", "value": 1001.00001}])",
                    {},
                    "Entry 1: Proportional Gain 1001.00001 cannot be held by register 0"},
        BadFileCase{"HundredThousandDigits",
                    setFile({{0, "Proportional Gain = 1" + QByteArray(99999, '0')}}),
                    {},
                    "Line 1: Proportional Gain 1000000000000000000000000000000000000000\u2026 "
                    "(100000 characters) is outside 0..3000, the range the windows accept."},
        BadFileCase{"HundredThousandDigitsByPosition",
                    setFile({{0, "Whatever = 1" + QByteArray(99999, '0')}}),
                    {"--by-position"},
                    "Line 1: 1000000000000000000000000000000000000000\u2026 (100000 characters) "
                    "cannot be sent to the drive"},
        BadFileCase{"HundredThousandLetters",
                    setFile({{0, "Proportional Gain = 1" + QByteArray(99999, 'x')}}),
                    {},
                    "Line 1: \"1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026 (100000 "
                    "characters)\" is not a number."},
        BadFileCase{"HundredThousandLetterName",
                    setFile({{0, QByteArray(100000, 'P') + " = 1000"}}),
                    {},
                    "Line 1: \"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\u2026 (100000 "
                    "characters)\" is not a parameter name"},
        BadFileCase{"FractionWithComma",
                    setFile({{4, "Amplitude1 = 50,7 "}}),
                    {},
                    "the nearest value it holds is 51"},
        BadFileCase{"CurrentBelowAStep",
                    setFile({{2, "User Set Current Value = 2.555 "}}),
                    {},
                    "Line 3: User Set Current Value 2.555 cannot be held by register 31, which "
                    "holds steps of 1/1024 A, read back to 0.01 A; the nearest value it holds "
                    "is 2.55"},
        BadFileCase{"ByPositionStillChecksRanges",
                    setFile({{0, "Whatever = 3001 "}}),
                    {"--by-position"},
                    "Line 1: Proportional Gain 3001 is outside 0..3000"},
        BadFileCase{"ByPositionNeedsSixteenLines",
                    setFile({{15, ""}}),
                    {"--by-position"},
                    "Line 16: missing"},
        BadFileCase{"JsonWithTheWrongRegister",
                    R"([{"name": "Phase1", "register": 64, "value": 0}])",
                    {},
                    "Entry 1: Phase1 is register 65, not 64."},
        BadFileCase{"JsonNotAnArray", R"({"name": "Phase1"})", {}, "JSON: an array"},
        BadFileCase{"JsonBroken", "[{\"name\": ", {}, "JSON: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterFiles, ValuesGoByNameInAnyOrder) {
    // Lines 1 and 2 swapped, the integral gain named first.
    const QString file =
        write("set.txt", setFile({{0, "Integral Gain = 250 "}, {1, "Proportional Gain = 1100 "}}));
    CliRig rig;

    EXPECT_EQ(rig.run({"write", file, "--no-commit", "--quiet"}), cli::kExitOk)
        << rig.errText().toStdString();

    // Index 0 is the probe, 1 the first write, 2 its read-back and 3 the second write. Register 0
    // goes first although the file names it second: the order sent comes from the set, not from
    // the file.
    EXPECT_EQ(rig.requestsHex().at(1), writeHex(0, 1100));
    EXPECT_EQ(rig.requestsHex().at(3), writeHex(1, 250));
    EXPECT_EQ(rig.drive.model().reg(0), 1100);
    EXPECT_EQ(rig.drive.model().reg(1), 250);

    // diff compares by name too: the drive now holds the file.
    rig.out.clear();
    // The write was not committed, so the EEPROM still has the old gains; an equal result shows
    // that diff compares the working registers.
    EXPECT_EQ(rig.run({"diff", file}), cli::kExitOk) << rig.outText().toStdString();
    EXPECT_TRUE(rig.out.isEmpty());
}

TEST_F(ParameterFiles, ByPositionKeepsTheWindowsLoadingRule) {
    // The names say nothing; the lines go to registers 0, 1, 31, ... in order, and a
    // seventeenth line is not read.
    QByteArray bytes;
    for (int i = 0; i < 16; ++i) {
        // The first value differs from the factory's 1000, so that register 0 shows whether the
        // file was really applied.
        const float value = i == 0 ? 1100.0F : parameters::kStoredParameters[i].factory;
        bytes += "p" + QByteArray::number(i) + " = " +
                 QByteArray::number(static_cast<double>(value)) + " \r\n";
    }
    // Not a "name = value" line. Read by name, such a line gets the file refused; by position,
    // reading stops after sixteen.
    bytes += "anything at all\r\n";
    const QString file = write("set.txt", bytes);
    CliRig rig;

    EXPECT_EQ(rig.run({"write", file, "--by-position", "--no-commit", "--quiet"}), cli::kExitOk)
        << rig.errText().toStdString();
    EXPECT_EQ(rig.drive.model().reg(0), 1100);
    // The third line goes to register 31 and is still scaled as a current: 1 A x 1024 = 1024.
    EXPECT_EQ(rig.drive.model().reg(31), 1024);
}

// write and diff agree about a value the register cannot hold: both refuse it without
// --round, and with --round write sends the nearest and diff then finds the drive equal.
TEST_F(ParameterFiles, RoundSendsTheNearestHeldValueAndDiffAgrees) {
    const QString file = write(
        "set.txt", setFile({{4, "Amplitude1 = 50,5 "}, {2, "User Set Current Value = 2.555 "}}));
    CliRig rig;

    EXPECT_EQ(rig.run({"write", file, "--round", "--no-commit"}), cli::kExitOk)
        << rig.errText().toStdString();
    // 50.5 lies halfway between two whole numbers and goes to 50, the value that the refusal
    // without --round offers.
    EXPECT_EQ(rig.drive.model().reg(64), 50);
    // The value is first brought to hundredths and then scaled. Scaling 2.555 directly would give
    // 2616.3 and so 2616 instead of 2611.
    EXPECT_EQ(rig.drive.model().reg(31), 2611);  // 2.55 A x 1024 = 2611.2
    EXPECT_TRUE(rig.errText().contains("Line 3: User Set Current Value 2.555 is sent as 2.55.\n"))
        << rig.errText().toStdString();
    // The message repeats the value as the file has it, with the comma, so the user can find it
    // there.
    EXPECT_TRUE(rig.errText().contains("Line 5: Amplitude1 50,5 is sent as 50.\n"))
        << rig.errText().toStdString();

    rig.err.clear();
    // diff needs --round as well, or it would refuse the file. The drive's 2611 / 1024 = 2.5498
    // reads as 2.55, equal to the rounded file value.
    EXPECT_EQ(rig.run({"diff", file, "--round", "--quiet"}), cli::kExitOk)
        << rig.outText().toStdString();
    EXPECT_TRUE(rig.out.isEmpty()) << rig.outText().toStdString();
}

// read --json gives a set that write and diff take back; "-" is standard input.
TEST_F(ParameterFiles, JsonFromReadGoesBackThroughStandardInput) {
    CliRig source;
    loadWords(source.drive.model(), kCustomWords);
    source.drive.model().setReg(31, 1000);  // 0.98 A
    ASSERT_EQ(source.run({"read", "--json"}), cli::kExitOk);

    CliRig target;
    target.standardInput = source.out;
    EXPECT_EQ(target.run({"write", "-", "--no-commit", "--quiet"}), cli::kExitOk)
        << target.errText().toStdString();
    for (int i = 0; i < 16; ++i) {
        // The current does not come back as the same word, so it is checked by itself below: 1000
        // is read as 0.98, and 0.98 is written as 1004.
        if (i == 2) continue;
        EXPECT_EQ(target.drive.model().reg(StoredRegister(i)), kCustomWords[i]) << i;
    }
    EXPECT_EQ(target.drive.model().reg(31), 1004);  // 0.98 x 1024 = 1003.52

    target.standardInput = source.out;
    // Equal although the source drive held 1000 and this one holds 1004: 1004 / 1024 = 0.98047,
    // which also reads as 0.98. Values are compared as the user sees them, not as words.
    EXPECT_EQ(target.run({"diff", "-"}), cli::kExitOk) << target.outText().toStdString();
}

TEST(CliRead, OutputDashIsStandardOutput) {
    CliRig rig;
    ASSERT_EQ(rig.run({"read", "-o", "-"}), cli::kExitOk);
    // A dash after -o means the stream and not a file of that name; the text has the same LF lines
    // as a plain read.
    EXPECT_TRUE(rig.out.startsWith("Proportional Gain = 1000 \nIntegral Gain = 200 \n"))
        << rig.outText().toStdString();
}

TEST(CliWrite, AMissingFileIsAFileError) {
    CliRig rig;
    // A file that cannot be read shares its exit code with one that has bad contents, so a script
    // has one code for "the file is at fault".
    EXPECT_EQ(rig.run({"write", "/nonexistent/set.txt"}), cli::kExitFileInvalid);
    EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: cannot read /nonexistent/set.txt"));
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST_F(ParameterFiles, ADriveThatStopsAnsweringMidwayNamesTheRegisterAndCommitsNothing) {
    CliRig rig;
    // Amplitude1 is 1 in this file, not its factory 0, which is why the repeated frames below
    // carry the value 1.
    const QString file = write("set.txt", goodLines());
    rig.drive.setFault({sim::Fault::SilentFromRegister, 64});

    EXPECT_EQ(rig.run({"write", file}), cli::kExitSilent);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: writing register 64 (Amplitude1): the drive did not answer on sim\n");
    const auto requests = rig.requestsHex();
    // The read that shows the line, four registers written and read back, four attempts at
    // register 64, nothing after.
    ASSERT_EQ(requests.size(), 1U + 8U + 4U);
    for (std::size_t i = 9; i < requests.size(); ++i) EXPECT_EQ(requests[i], writeHex(64, 1));
    // Four registers already hold new values at this point, but without a commit the EEPROM keeps
    // its old set.
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
}

TEST_F(ParameterFiles, AValueTheDriveDoesNotKeepIsAMismatchAndIsNotCommitted) {
    CliRig rig;
    const QString file = write("set.txt", goodLines());
    // A drive that takes 1 in register 69 but holds 0 when asked.
    rig.clock.everyEvents([&] {
        // Runs on the simulated clock's events, so the 1 is gone again between the write and its
        // read-back. Register 69 is Phase2, which the file sets to 1; testing for 1 leaves the
        // drive alone until that write.
        if (rig.drive.model().reg(69) == 1) rig.drive.model().setReg(69, 0);
    });

    EXPECT_EQ(rig.run({"write", file}), cli::kExitMismatch);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: register 69 (Phase2) reads back 0 after 1 was written; nothing "
              "was committed\n");
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    // Register 33 is the last entry, so this one check shows two things: a mismatch at entry 7
    // does not stop the writing, unlike a silent drive, and no commit follows the last read-back.
    EXPECT_EQ(rig.requestsHex().back(), readHex(33)) << "the rest of the set was still written";
}

// --- diff -------------------------------------------------------------------------------

struct DiffCase {
    const char* name;
    // Applied to the drive after its set has been saved to the file, so whatever it alters is the
    // whole difference between the two.
    std::function<void(sim::DriveModel&)> change;
    int exitCode;
    const char* out;
};
void PrintTo(const DiffCase& row, std::ostream* out) {
    *out << row.name;
}

class Diffs : public ParameterFiles, public ::testing::WithParamInterface<DiffCase> {};

TEST_P(Diffs, ListTheDifferingParametersAndExitAccordingly) {
    CliRig rig;
    loadWords(rig.drive.model(), kCustomWords);
    rig.drive.model().setReg(31, 1000);  // 0.98 in the file, 1000 on the drive: the same
    // Saves the drive's present state, so the file starts out equal to it; its current is the
    // rounded 0.98 and not 1000 / 1024.
    ASSERT_EQ(rig.run({"read", "-o", path("set.txt")}), cli::kExitOk);
    GetParam().change(rig.drive.model());
    // Drops the sixteen reads made for the file; otherwise they would stand in front of those of
    // diff in the comparison below.
    rig.drive.clearTraffic();

    EXPECT_EQ(rig.run({"diff", path("set.txt")}), GetParam().exitCode)
        << rig.errText().toStdString();

    EXPECT_EQ(rig.outText(), GetParam().out);
    EXPECT_EQ(rig.requestsHex(), readSetHex()) << "diff only reads";
}

// Register 78 is Idle Current, 60 in kCustomWords, so setting 40 gives one line. In the last case
// 2560 reads as 2.5 against the 0.98 in the file, and register 33 goes from 1 to 0. Lines follow
// the order of the set, so the current comes before the stop mode.
INSTANTIATE_TEST_SUITE_P(
    Table, Diffs,
    ::testing::Values(
        DiffCase{"Same", [](sim::DriveModel&) {}, cli::kExitOk, ""},
        DiffCase{"OneDiffers", [](sim::DriveModel& m) { m.setReg(78, 40); }, cli::kExitMismatch,
                 "Idle Current: file 60, drive 40\n"},
        DiffCase{
            "CurrentAndStopMode",
            [](sim::DriveModel& m) {
                m.setReg(31, 2560);
                m.setReg(33, 0);
            },
            cli::kExitMismatch,
            "User Set Current Value: file 0.98, drive 2.5\nMotor Stop Mode: file 1, drive 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// diff --factory reads the set and compares it with the factory values, with the same lines
// and exit codes as a file.
TEST(CliDiffFactory, ComparesTheDriveWithTheFactoryValues) {
    CliRig fresh;
    loadWords(fresh.drive.model(), kFactoryWords);
    EXPECT_EQ(fresh.run({"diff", "--factory"}), cli::kExitOk) << fresh.errText().toStdString();
    // The good news goes to the error stream, so standard output stays empty when there is no
    // difference and a script can test for that.
    EXPECT_EQ(fresh.outText(), "");
    EXPECT_EQ(fresh.errText(), "The drive holds the 16 factory values\n");
    EXPECT_EQ(fresh.requestsHex(), readSetHex()) << "diff only reads";

    CliRig tuned;
    loadWords(tuned.drive.model(), kFactoryWords);
    tuned.drive.model().setReg(0, 1100);
    tuned.drive.model().setReg(31, 2560);
    EXPECT_EQ(tuned.run({"diff", "--factory"}), cli::kExitMismatch);
    EXPECT_EQ(tuned.outText(),
              "Proportional Gain: factory 1000, drive 1100\n"
              "User Set Current Value: factory 1, drive 2.5\n");
    // The difference in the very first register does not cut the reading short: the whole set is
    // read before the verdict.
    EXPECT_EQ(tuned.requestsHex(), readSetHex());
}

struct DiffUsageCase {
    const char* name;
    // The whole command line, command included, so that a row can also try --factory with another
    // command.
    QStringList arguments;
    const char* err;
};
void PrintTo(const DiffUsageCase& row, std::ostream* out) {
    *out << row.name;
}
class DiffUsage : public ::testing::TestWithParam<DiffUsageCase> {};

// Arguments diff cannot take end in a usage error with nothing opened.
TEST_P(DiffUsage, RefusedBeforeAnyPort) {
    CliRig rig;
    EXPECT_EQ(rig.run(GetParam().arguments), cli::kExitUsage);
    EXPECT_EQ(rig.errText(), GetParam().err);
    EXPECT_EQ(rig.opens, 0);
}

// Too few and too many files get the same usage text, while mistakes with a clear cause get a
// sentence of their own. Two dashes are refused because standard input can be read just once, so
// the second file would have nothing left. The errors are compared whole, line end included.
INSTANTIATE_TEST_SUITE_P(
    Table, DiffUsage,
    ::testing::Values(
        DiffUsageCase{"NoFile", {"diff"},
                      "veltrane-cli: usage: veltrane-cli diff FILE | diff --factory | diff FILE_A "
                      "FILE_B [--round] [--by-position] (see veltrane-cli --help)\n"},
        DiffUsageCase{"FactoryWithAFile", {"diff", "--factory", "a.txt"},
                      "veltrane-cli: diff --factory compares the drive with the factory values; "
                      "give no file (see veltrane-cli --help)\n"},
        DiffUsageCase{"TwoStandardInputs", {"diff", "-", "-"},
                      "veltrane-cli: diff: only one of the two files can be standard input (see "
                      "veltrane-cli --help)\n"},
        DiffUsageCase{"ThreeFiles", {"diff", "a", "b", "c"},
                      "veltrane-cli: usage: veltrane-cli diff FILE | diff --factory | diff FILE_A "
                      "FILE_B [--round] [--by-position] (see veltrane-cli --help)\n"},
        DiffUsageCase{"FactoryElsewhere", {"read", "--factory"},
                      "veltrane-cli: --factory does not go with read (see veltrane-cli --help)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// diff A B compares two files and opens no port: the lines name each value's file.
TEST_F(ParameterFiles, DiffOfTwoFilesOpensNoPort) {
    std::array<float, 16> values = parameters::FactoryDefaults();
    const QString a = write("a.txt", fileWith(values));
    // The two entries are changed in the opposite order to the set, yet the output below lists the
    // current first: lines follow the set's order.
    values[parameters::entry::kMicroStep] = 16.0F;
    values[parameters::entry::kUserCurrent] = 0.98F;
    const QString b = write("b.txt", fileWith(values));

    CliRig rig;
    EXPECT_EQ(rig.run({"diff", a, b}), cli::kExitMismatch) << rig.errText().toStdString();
    // Each value is labelled with its path, since neither file is "the drive". Passing both paths
    // in one arg() call fills %1 and %2 together, so a percent sign in the first path is not taken
    // for a place marker.
    EXPECT_EQ(rig.outText(), QStringLiteral("User Set Current Value: %1 1, %2 0.98\n"
                                            "User Set Micro Step: %1 1, %2 16\n")
                                 .arg(a, b));
    EXPECT_EQ(rig.errText(), "");
    EXPECT_EQ(rig.opens, 0);

    CliRig same;
    // The same bytes come once through standard input and once from the file, so the comparison
    // must find no difference; the message then calls the first one "-".
    same.standardInput = readAll(a);
    EXPECT_EQ(same.run({"diff", "-", a}), cli::kExitOk);
    EXPECT_EQ(same.outText(), "");
    EXPECT_EQ(same.errText(), QStringLiteral("- and %1 hold the same 16 values\n").arg(a));
    EXPECT_EQ(same.opens, 0);

    // A bad file is the file's exit code, still without a port; with no port nothing could
    // have been sent, and the message does not say it was not.
    const QString bad = write("bad.txt", "Proportional Gain = x\r\n");
    CliRig refused;
    EXPECT_EQ(refused.run({"diff", a, bad}), cli::kExitFileInvalid);
    EXPECT_EQ(refused.opens, 0);
    EXPECT_EQ(refused.errText(),
              QStringLiteral("veltrane-cli: %1: Line 1: \"x\" is not a number.\n").arg(bad));
    // The bad file is the first argument here and was the second above, so both places are checked
    // for the message and the exit code.
    const QString huge =
        write("huge.txt", setFile({{0, "Proportional Gain = 1" + QByteArray(99999, '0')}}));
    CliRig first;
    EXPECT_EQ(first.run({"diff", huge, a}), cli::kExitFileInvalid);
    EXPECT_EQ(first.opens, 0);
    EXPECT_EQ(first.errText(),
              QStringLiteral("veltrane-cli: %1: Line 1: Proportional Gain "
                             "1000000000000000000000000000000000000000\u2026 (100000 characters) "
                             "is outside 0..3000, the range the windows accept.\n")
                  .arg(huge));
}

// A whole number may be written as the windows never write it; --round sends the nearest
// whole number for one that is not, and says so.
TEST_F(ParameterFiles, AWholeNumberIsTakenInAnyFormAndAFractionRoundedOnlyWhenAsked) {
    // Four spellings of 1001: trailing zeros, 1.001 x 1000, 10010 / 10 and a decimal comma. None
    // needs --round, because what counts is whether the value is whole and not how it is written.
    for (const QByteArray& text : {QByteArray("1001.000"), QByteArray("1.001e3"),
                                   QByteArray("10010e-1"), QByteArray("1001,0")}) {
        CliRig rig;
        const QString file = write("set.txt", setFile({{0, "Proportional Gain = " + text}}));
        EXPECT_EQ(rig.run({"write", file, "--no-commit", "--quiet"}), cli::kExitOk)
            << text.toStdString() << rig.errText().toStdString();
        EXPECT_EQ(rig.drive.model().reg(0), 1001) << text.toStdString();
    }
    CliRig rig;
    // Floats near 1001 are about 0.00006 apart, so 1001.00001 becomes exactly 1001 as a float. The
    // fraction can be noticed only in the text, and the notice below shows that it was.
    const QString file = write("set.txt", setFile({{0, "Proportional Gain = 1001.00001"}}));
    EXPECT_EQ(rig.run({"write", file, "--no-commit", "--round"}), cli::kExitOk)
        << rig.errText().toStdString();
    EXPECT_EQ(rig.drive.model().reg(0), 1001);
    EXPECT_TRUE(rig.errText().contains("Line 1: Proportional Gain 1001.00001 is sent as 1001."))
        << rig.errText().toStdString();
}

// --- factory-reset ----------------------------------------------------------------------

TEST(CliFactoryReset, RefusesWithoutYesAndSendsNothing) {
    CliRig rig;
    // Without the confirmation this is a usage error, found before the port is opened, so the
    // drive keeps its settings.
    EXPECT_EQ(rig.run({"factory-reset"}), cli::kExitUsage);
    EXPECT_TRUE(rig.errText().contains("add --yes")) << rig.errText().toStdString();
    EXPECT_EQ(rig.opens, 0);
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST(CliFactoryReset, WritesTheDefaultsThenCommitsWithTheLongWaits) {
    CliRig rig;
    // The drive starts from a set that differs from the factory one in every entry, so each of the
    // sixteen writes has something to change.
    loadWords(rig.drive.model(), kCustomWords);

    EXPECT_EQ(rig.run({"factory-reset", "--yes"}), cli::kExitOk) << rig.errText().toStdString();

    std::vector<std::string> expected{kLineProbeHex};
    // Unlike write, the reset does not read the registers back: the list is the probe, sixteen
    // writes and the commit, 18 frames in all.
    for (int i = 0; i < 16; ++i) expected.push_back(writeHex(StoredRegister(i), kFactoryWords[i]));
    expected.push_back(kCommitHex);
    EXPECT_EQ(rig.requestsHex(), expected);
    // Read from the EEPROM copy, where 1024 stands for the factory 1 A; the drive was prepared
    // with 2560.
    EXPECT_EQ(rig.drive.model().eeprom(31), 1024);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
    // The commit's reply is looked for a second after the request, the run ends half a
    // second after it and a post-wait later.
    const auto& traffic = rig.drive.traffic();
    // Traffic holds both directions. The time check below counts from the drive's last reply, so
    // the last entry has to be a reply and not a request.
    ASSERT_FALSE(traffic.back().fromTool);
    // Simulated time in microseconds: (1000 + 500) ms x 1000 = 1,500,000. It is a lower limit,
    // because the post-wait at the end adds to it.
    EXPECT_GE(rig.clock.nowUs() - traffic.back().timeUs, (1000 + 500) * 1000ULL);
}

}  // namespace
}  // namespace veltrane::testing
