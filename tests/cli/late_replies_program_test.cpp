// veltrane-cli against a drive whose replies come late or twice, on a pseudo-terminal: a read
// reply names no register, so an answer that comes after its request was given up, or a
// second copy of one, reads exactly as the answer to whatever was asked next. Every row ends
// with the drive's own values and exit 0, or with an honest failure that names the reason;
// never with other values.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cli/exit_codes.h"
#include "program_rig.h"

namespace veltrane::testing {
namespace {

// A set whose sixteen values all differ, so that a value taken from another register's
// answer cannot pass unseen.
const char* const kDistinctState =
    "0=1001\n1=202\n31=1034\n32=16\n64=305\n65=406\n68=507\n69=608\n72=109\n73=110\n"
    "78=51\n79=2002\n80=1\n153=1003\n255=5\n33=1\n";

enum class Check {
    SameOutput,   // stdout and exit code as against the same drive without the fault
    GainsBack,    // step --restore: the drive's own gains were written back
    Readings,     // watch --registers 36,38,39,41: each column in its register's range
};

struct LateCase {
    const char* name;
    QStringList fault;      // the simulated drive's options
    QStringList arguments;  // veltrane-cli's, without --port
    Check check;
};

void PrintTo(const LateCase& row, std::ostream* os) {
    *os << row.name;
}

QStringList late(int ms, int times) {
    return {"--fault", "late-reply", "--delay-ms", QString::number(ms), "--times",
            QString::number(times)};
}

QStringList twice(int ms, int copies = 2) {
    return {"--fault", "duplicate", "--delay-ms", QString::number(ms), "--copies",
            QString::number(copies)};
}

const QStringList kStep{"step", "--kp", "1200", "--ki", "300", "--amps", "2", "--restore"};
const QStringList kWatch{"watch", "--registers", "36,38,39,41", "--count", "6"};

const LateCase kCases[] = {
    {"Late1250Once", late(1250, 1), {"read"}, Check::SameOutput},
    {"Late1800ThreeTimes", late(1800, 3), {"read"}, Check::SameOutput},
    {"Late2500OnceFast", late(2500, 1), {"--fast", "read"}, Check::SameOutput},
    {"Late1250ThreeTimesFast", late(1250, 3), {"--fast", "read"}, Check::SameOutput},
    {"Late5000Once", late(5000, 1), {"read"}, Check::SameOutput},
    {"Late1250AlwaysWatch", late(1250, -1),
     {"--fast", "watch", "--registers", "36,38,39,41", "--count", "2"}, Check::Readings},
    {"Late1800OnceDiffFactory", late(1800, 1), {"diff", "--factory"}, Check::SameOutput},
    {"Late1250ThreeTimesStepRestore", late(1250, 3), kStep, Check::GainsBack},
    {"Twice5msFast", twice(5), {"--fast", "read"}, Check::SameOutput},
    {"Twice30msFast", twice(30), {"--fast", "read"}, Check::SameOutput},
    {"Twice30ms", twice(30), {"read"}, Check::SameOutput},
    {"Twice200msFast", twice(200), {"--fast", "read"}, Check::SameOutput},
    {"Twice5msFastWatch", twice(5), QStringList{"--fast"} + kWatch, Check::Readings},
    {"Twice200msFastWatch", twice(200), QStringList{"--fast"} + kWatch, Check::Readings},
    {"ThreeCopiesFast", twice(5, 3), {"--fast", "read"}, Check::SameOutput},
};

// Each reading in the range the simulated drive keeps it in: a value taken from another
// register's answer falls outside its column's.
bool readingsInRange(const QByteArray& csv, QString& why) {
    struct Range {
        int low;
        int high;
    };
    // Register 41 tells whether the drive is debugging: 0 or 1.
    const Range ranges[] = {{2800, 3200}, {600, 1200}, {2000, 2100}, {0, 1}};
    const QStringList lines = QString::fromUtf8(csv).split('\n', Qt::SkipEmptyParts);
    int rows = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(',');
        const int first = static_cast<int>(fields.size()) - 4;
        if (first < 1) {
            why = "a short row: " + line;
            return false;
        }
        for (int k = 0; k < 4; ++k) {
            const int value = fields[first + k].toInt();
            if (value < ranges[k].low || value > ranges[k].high) {
                why = "column " + QString::number(k) + " out of range: " + line;
                return false;
            }
        }
        ++rows;
    }
    if (rows == 0) why = "no rows";
    return rows > 0;
}

class LateAndDoubled : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateAndDoubled, TheDrivesValuesOrAnHonestFailure) {
    const LateCase& row = GetParam();
    QTemporaryDir dir;
    const QString state = dir.filePath("eeprom.txt");
    {
        QFile file(state);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDistinctState);
    }
    const QStringList& arguments = row.arguments;

    // The same command against the same drive without the fault: what a right answer is.
    CliRun expected;
    if (row.check == Check::SameOutput) {
        SimDrive clean({"--steady", "--state", state});
        ASSERT_FALSE(clean.device().isEmpty());
        expected = runCli(QStringList{"--port", clean.device()} + arguments);
        ASSERT_NE(expected.exitCode, -1);
    }

    SimDrive drive(QStringList{"--steady", "--state", state} + row.fault);
    ASSERT_FALSE(drive.device().isEmpty());
    const CliRun run = runCli(QStringList{"--port", drive.device()} + arguments);
    SCOPED_TRACE(run.err.toStdString());

    // An honest failure says what happened to the line, and prints no values it took.
    if (run.exitCode != cli::kExitOk && run.exitCode != expected.exitCode) {
        EXPECT_TRUE(run.exitCode == cli::kExitSilent || run.exitCode == cli::kExitCheckFailed)
            << "exit " << run.exitCode;
        EXPECT_TRUE(run.err.startsWith("veltrane-cli: reading")) << "exit " << run.exitCode;
        EXPECT_TRUE(run.out.isEmpty() || row.check == Check::Readings);
        if (row.check == Check::Readings) {
            QString why;
            if (run.out.count('\n') > 1) {
                EXPECT_TRUE(readingsInRange(run.out, why)) << why.toStdString();
            }
        }
        return;
    }
    switch (row.check) {
        case Check::SameOutput:
            EXPECT_EQ(run.exitCode, expected.exitCode);
            EXPECT_EQ(run.out, expected.out);
            break;
        case Check::GainsBack: {
            EXPECT_EQ(run.exitCode, cli::kExitOk);
            EXPECT_TRUE(run.err.contains("The old gains (P 1001, I 202, read before the test) "
                                         "are back on the drive: it answers P 1001, I 202."));
            // The last writes of the gains carry the drive's own values.
            const QStringList requests = drive.requests();
            const QString p = requestHex(6, 0, 1001);
            const QString i = requestHex(6, 1, 202);
            EXPECT_TRUE(requests.contains(p) && requests.contains(i)) << requests.join('\n').toStdString();
            EXPECT_FALSE(requests.contains(requestHex(6, 1, 1001)));
            break;
        }
        case Check::Readings: {
            EXPECT_EQ(run.exitCode, cli::kExitOk);
            QString why;
            EXPECT_TRUE(readingsInRange(run.out, why)) << why.toStdString();
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LateAndDoubled, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
