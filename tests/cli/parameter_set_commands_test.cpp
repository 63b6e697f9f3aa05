// read, write, diff and factory-reset against the simulated drive: the frames on the wire,
// what lands in the drive and its EEPROM, and what the user reads on the two streams.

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

namespace veltrane::testing {
namespace {

using parameters::StoredRegister;

const std::array<std::uint16_t, 16> kCustomWords{1100, 250, 2560, 16,   3500, 1608, 10, 20,
                                                 30,   40,  60,   1500, 1,    6000, 6,  1};
const std::array<std::uint16_t, 16> kFactoryWords{1000, 200, 1024, 1,    0, 0,    0, 0,
                                                  128,  128, 50,   2000, 0, 1000, 0, 0};
const std::string kCommitHex = "01 06 00 0C 00 01 88 09";

void loadWords(sim::DriveModel& model, const std::array<std::uint16_t, 16>& words) {
    for (int i = 0; i < 16; ++i) model.setReg(StoredRegister(i), words[i]);
}

std::vector<std::string> readSetHex() {
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) out.push_back(readHex(StoredRegister(i)));
    return out;
}

// Each register written and read back, in register order, then the commit.
std::vector<std::string> writeSetHex(const std::array<std::uint16_t, 16>& words, bool commit) {
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) {
        out.push_back(writeHex(StoredRegister(i), words[i]));
        out.push_back(readHex(StoredRegister(i)));
    }
    if (commit) out.push_back(kCommitHex);
    return out;
}

// A parameter file as the windows write it.
QByteArray fileWith(const std::array<float, 16>& values) {
    std::array<QString, 16> names;
    for (int i = 0; i < 16; ++i) {
        const std::string_view name = parameters::kStoredParameters[i].name;
        names[i] = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    return parameters::FormatParameterFile(names, values);
}

class ParameterFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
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
    rig.drive.model().setReg(0, 0xFFFF);  // unsigned: 65535, never -1

    EXPECT_EQ(rig.run({"read"}), cli::kExitOk) << rig.errText().toStdString();

    EXPECT_EQ(rig.requestsHex(), readSetHex());
    const QByteArray text = rig.out;
    EXPECT_TRUE(text.startsWith("Proportional Gain = 65535 \r\nIntegral Gain = 250 \r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("User Set Current Value = 2.5 \r\n"));
    EXPECT_TRUE(text.endsWith("Motor Stop Mode = 1 \r\n"));
    // What the windows' "Open" reads.
    const auto parsed = parameters::ParseParameterFile(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.values[2], 2.5F);
    EXPECT_TRUE(rig.err.isEmpty());
}

TEST(CliRead, JsonGivesNameRegisterAndValue) {
    CliRig rig;
    loadWords(rig.drive.model(), kCustomWords);
    rig.drive.model().setReg(31, 1000);  // 0.9765625 A, held as 0.98

    ASSERT_EQ(rig.run({"read", "--json"}), cli::kExitOk);

    const QJsonArray set = QJsonDocument::fromJson(rig.out).array();
    ASSERT_EQ(set.size(), 16);
    EXPECT_EQ(set[0].toObject()["name"].toString(), "Proportional Gain");
    EXPECT_EQ(set[2].toObject()["register"].toInt(), 31);
    EXPECT_EQ(set[2].toObject()["value"].toDouble(), 0.98);
    EXPECT_EQ(set[15].toObject()["name"].toString(), "Motor Stop Mode");
    EXPECT_EQ(set[15].toObject()["register"].toInt(), 33);
}

TEST(CliRead, ASilentRegisterNamesItselfAndLeavesNoFile) {
    CliRig rig;
    rig.drive.setFault({sim::Fault::SilentFromRegister, 64});
    QTemporaryDir dir;
    const QString file = dir.filePath("set.txt");

    EXPECT_EQ(rig.run({"read", "-o", file}), cli::kExitSilent);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading register 64 (Amplitude1): the drive did not answer\n");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(rig.out.isEmpty());
}

TEST(CliRead, RepliesThatFailTheirCheckAreNotASilentDrive) {
    CliRig rig;
    rig.drive.setFault({sim::Fault::CorruptCrc});

    EXPECT_EQ(rig.run({"read"}), cli::kExitCheckFailed);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading register 0 (Proportional Gain): the replies failed their "
              "check (CRC failed!)\n");
    // Twelve attempts at the first register, no more.
    EXPECT_EQ(rig.drive.requests().size(), 12U);
}

// --- write ------------------------------------------------------------------------------

TEST_F(ParameterFiles, ReadThenWriteRoundTripsWithEachRegisterReadBackAndOneCommit) {
    CliRig source;
    loadWords(source.drive.model(), kCustomWords);
    const QString file = path("set.txt");
    ASSERT_EQ(source.run({"read", "-o", file}), cli::kExitOk) << source.errText().toStdString();
    EXPECT_TRUE(source.out.isEmpty()) << "-o writes the file, not standard output";

    CliRig target;  // a drive at its factory settings
    EXPECT_EQ(target.run({"write", file}), cli::kExitOk) << target.errText().toStdString();

    EXPECT_EQ(target.requestsHex(), writeSetHex(kCustomWords, true));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(target.drive.model().eeprom(StoredRegister(i)), kCustomWords[i]) << i;
    }
    EXPECT_EQ(target.drive.model().eepromCommits(), 1);
    EXPECT_EQ(target.errText(), "Wrote 16 parameters and committed them to EEPROM\n");
}

TEST_F(ParameterFiles, NoCommitLeavesTheEepromAlone) {
    CliRig rig;
    const QString file =
        write("set.txt",
              fileWith({1100, 250, 2.5F, 16, 3500, 1608, 10, 20, 30, 40, 60, 1500, 1, 6000, 6, 1}));

    EXPECT_EQ(rig.run({"write", file, "--no-commit", "--quiet"}), cli::kExitOk);

    EXPECT_EQ(rig.requestsHex(), writeSetHex(kCustomWords, false));
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    EXPECT_EQ(rig.drive.model().reg(31), 2560);
    EXPECT_TRUE(rig.err.isEmpty()) << "--quiet prints nothing on success";
}

struct BadFileCase {
    const char* name;
    QByteArray contents;
    const char* expectedInMessage;
};
void PrintTo(const BadFileCase& row, std::ostream* out) {
    *out << row.name;
}

class BadFiles : public ParameterFiles, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFiles, SendNothingAndNameTheLine) {
    CliRig rig;
    const QString file = write("bad.txt", GetParam().contents);

    EXPECT_EQ(rig.run({"write", file}), cli::kExitFileInvalid);

    EXPECT_EQ(rig.opens, 0) << "the port is not even opened";
    EXPECT_TRUE(rig.drive.requests().empty());
    EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: " + file + ": "))
        << rig.errText().toStdString();
    EXPECT_TRUE(rig.errText().contains(GetParam().expectedInMessage))
        << rig.errText().toStdString();
    EXPECT_TRUE(rig.errText().endsWith("Nothing was sent.\n")) << rig.errText().toStdString();
    EXPECT_EQ(rig.errText().count('\n'), 1) << "one line";
}

QByteArray goodLines(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += QByteArray(parameters::kStoredParameters[i].name.data()) + "= 1 \r\n";
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFileCase{"NotANumber", goodLines(4) + "Amplitude1 = abc \r\n" + goodLines(11), "Line 5"},
        BadFileCase{"NoEquals", goodLines(2) + "User Set Current Value 1\r\n" + goodLines(13),
                    "Line 3"},
        BadFileCase{"TooShort", goodLines(10), "Line 11"},
        BadFileCase{"CannotBeSent", goodLines(3) + "Amplitude1 = 70000 \r\n" + goodLines(12),
                    "Line 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliWrite, AMissingFileIsAFileError) {
    CliRig rig;
    EXPECT_EQ(rig.run({"write", "/nonexistent/set.txt"}), cli::kExitFileInvalid);
    EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: cannot read /nonexistent/set.txt"));
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST_F(ParameterFiles, ADriveThatStopsAnsweringMidwayNamesTheRegisterAndCommitsNothing) {
    CliRig rig;
    const QString file = write("set.txt", goodLines(16));
    rig.drive.setFault({sim::Fault::SilentFromRegister, 64});

    EXPECT_EQ(rig.run({"write", file}), cli::kExitSilent);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: writing register 64 (Amplitude1): the drive did not answer\n");
    const auto requests = rig.requestsHex();
    // Four registers written and read back, four attempts at register 64, nothing after.
    ASSERT_EQ(requests.size(), 8U + 4U);
    for (std::size_t i = 8; i < requests.size(); ++i) EXPECT_EQ(requests[i], writeHex(64, 1));
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
}

TEST_F(ParameterFiles, AValueTheDriveDoesNotKeepIsAMismatchAndIsNotCommitted) {
    CliRig rig;
    const QString file = write("set.txt", goodLines(16));
    // A drive that takes 1 in register 69 but holds 0 when asked.
    rig.clock.everyEvents([&] {
        if (rig.drive.model().reg(69) == 1) rig.drive.model().setReg(69, 0);
    });

    EXPECT_EQ(rig.run({"write", file}), cli::kExitMismatch);

    EXPECT_EQ(rig.errText(),
              "veltrane-cli: register 69 (Phase2) reads back 0 after 1 was written; nothing "
              "was committed\n");
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    EXPECT_EQ(rig.requestsHex().back(), readHex(33)) << "the rest of the set was still written";
}

// --- diff -------------------------------------------------------------------------------

struct DiffCase {
    const char* name;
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
    ASSERT_EQ(rig.run({"read", "-o", path("set.txt")}), cli::kExitOk);
    GetParam().change(rig.drive.model());
    rig.drive.clearTraffic();

    EXPECT_EQ(rig.run({"diff", path("set.txt")}), GetParam().exitCode)
        << rig.errText().toStdString();

    EXPECT_EQ(rig.outText(), GetParam().out);
    EXPECT_EQ(rig.requestsHex(), readSetHex()) << "diff only reads";
}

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

// --- factory-reset ----------------------------------------------------------------------

TEST(CliFactoryReset, RefusesWithoutYesAndSendsNothing) {
    CliRig rig;
    EXPECT_EQ(rig.run({"factory-reset"}), cli::kExitUsage);
    EXPECT_TRUE(rig.errText().contains("add --yes")) << rig.errText().toStdString();
    EXPECT_EQ(rig.opens, 0);
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST(CliFactoryReset, WritesTheDefaultsThenCommitsWithTheLongWaits) {
    CliRig rig;
    loadWords(rig.drive.model(), kCustomWords);

    EXPECT_EQ(rig.run({"factory-reset", "--yes"}), cli::kExitOk) << rig.errText().toStdString();

    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) expected.push_back(writeHex(StoredRegister(i), kFactoryWords[i]));
    expected.push_back(kCommitHex);
    EXPECT_EQ(rig.requestsHex(), expected);
    EXPECT_EQ(rig.drive.model().eeprom(31), 1024);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);
    // The commit's reply is looked for a second after the request, the run ends half a
    // second after it and a post-wait later.
    const auto& traffic = rig.drive.traffic();
    ASSERT_FALSE(traffic.back().fromTool);
    EXPECT_GE(rig.clock.nowUs() - traffic.back().timeUs, (1000 + 500) * 1000ULL);
}

}  // namespace
}  // namespace veltrane::testing
