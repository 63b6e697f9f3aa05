// step and tune against the simulated drive.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "cli/step_chart.h"
#include "cli_rig.h"
#include "plot/picture_box.h"

namespace veltrane::testing {
namespace {

// Runs the step and tune command lines through CliRig::run against the simulated drive, then
// checks the exit code, the frames sent, the drive's registers, the printed text and the saved
// files. A run returns only when the command has finished, so faults and stop requests are set
// before it, or from a clock callback that changes the rig while the command is under way. The
// frame order matters as much as the values: old gains are read before new ones are written, and
// test mode is switched off before old gains go back. Each rig has its own drive and clock, so no
// state passes from one run to another.
struct WireWrite {
    std::uint16_t reg;
    std::uint16_t value;
};

// The register writes (function 6) on the wire, in order.
std::vector<WireWrite> writesOnWire(const CliRig& rig) {
    std::vector<WireWrite> writes;
    for (const auto& frame : rig.drive.requests()) {
        // The size test comes first because bytes 1 to 5 are indexed below; a shorter frame is
        // skipped, as are reads.
        if (frame.size() < 6 || frame[1] != link::kWriteRegister) continue;
        // Register and value are sent high byte first: 01 06 00 00 04 B0 gives register 0 and
        // value 0x04B0 = 1200.
        writes.push_back({static_cast<std::uint16_t>(frame[2] << 8 | frame[3]),
                          static_cast<std::uint16_t>(frame[4] << 8 | frame[5])});
    }
    return writes;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers must
// check for expected content. The file is opened without text translation, so line ends are
// counted as they were written.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The whole frame list is compared, so an extra retry, a missing step or a changed order fails the
// test, not just a wrong value.
TEST(CliStep, GainsAmplitudeStartCaptureThenTestModeEnds) {
    CliRig rig;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("step.csv"));

    // A failed run ends the test here and prints the command's own error text; the checks below
    // make sense only after a successful run.
    ASSERT_EQ(rig.run({"step", "--kp", "1200", "--ki", "300", "--amps", "2", "--csv", csv}),
              cli::kExitOk)
        << rig.errText().toStdString();

    // The drive's own gains first; 2 A goes out as 2 x 1024 = 2048.
    EXPECT_EQ(rig.requestsHex(),
              (std::vector<std::string>{readHex(0), readHex(1), writeHex(0, 1200), writeHex(1, 300),
                                        writeHex(4, 2048), writeHex(2, 1), readHex(5, 200),
                                        writeHex(2, 0)}));
    // The test's gains stay, and the user is told so.
    EXPECT_EQ(rig.drive.model().reg(0), 1200);
    // The old gains P 1000 and I 200 are what the simulated drive starts with, since this test
    // sets no registers. The two uncommitted parameters are registers 0 and 1.
    EXPECT_EQ(rig.errText(),
              "The gains P 1200, I 300 stay on the drive, not committed to EEPROM (--restore "
              "puts the old ones, P 1000, I 200, back).\n"
              "veltrane-cli: warning: 2 parameters are not in the drive's EEPROM (lost at "
              "power-off); \"veltrane-cli commit\" commits them\n");
    EXPECT_FALSE(rig.drive.model().inTestMode());
    // The run must leave committing to the user, which is what the warning above asks for.
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    const QString out = rig.outText();
    EXPECT_TRUE(out.startsWith("Overshoot ")) << out.toStdString();
    EXPECT_TRUE(out.contains(", rise (10-90 %) ")) << out.toStdString();
    EXPECT_TRUE(out.contains(", settling (5 %) ")) << out.toStdString();
    EXPECT_TRUE(out.endsWith('\n'));

    // The window's CSV export: the conditions and the metrics line, then 200 samples.
    const QStringList lines = readText(csv).split('\n', Qt::SkipEmptyParts);
    // indexOf gives -1 when the heading is missing. Requiring at least 1 catches that and also
    // demands a conditions line above the heading.
    const auto header = lines.indexOf(QStringLiteral("sample,amperes"));
    ASSERT_GE(header, 1) << readText(csv).toStdString();
    // Empty parts were skipped, so the final line end adds no line. With the heading at index 2,
    // for example, 203 lines leave 203 - 2 - 1 = 200 samples.
    EXPECT_EQ(lines.size() - header - 1, 200);
    EXPECT_TRUE(lines.front().startsWith('#'));
    EXPECT_TRUE(readText(csv).contains("1200")) << readText(csv).toStdString();
    EXPECT_TRUE(lines.at(header + 1).startsWith("0,"));
}

// The step test's capture as the drive serves it from register 5.
std::vector<std::int16_t> driveCapture(CliRig& rig) {
    // The samples are copied into the vector type that the chart and picture functions take, so
    // the result does not depend on the drive's later state.
    const auto& held = rig.drive.model().capture();
    const std::vector<std::int16_t> capture(held.begin(), held.end());
    return capture;
}

// Counts exact colour matches over the whole image. A pixel blended with its background does not
// count, so callers compare against a lower bound and not an exact figure.
int pixelsOf(const QImage& image, plot::Rgb color) {
    const QColor wanted(color.red, color.green, color.blue);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == wanted ? 1 : 0;
    }
    return n;
}

// The expected picture is rebuilt from the capture the drive still holds after the run. That ties
// the file to the drive's data, while the fixed pixels checked below tie the scale to known rows.
TEST(CliStep, PngIsThePlotOfTheCaptureWithTheSetPointLine) {
    CliRig rig;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("step.png"));

    ASSERT_EQ(rig.run({"step", "--kp", "1200", "--ki", "300", "--amps", "2", "--png", png}),
              cli::kExitOk)
        << rig.errText().toStdString();

    const QImage image(png);
    // QImage is null both when the file is missing and when it cannot be decoded.
    ASSERT_FALSE(image.isNull()) << "not a PNG: " << png.toStdString();
    // The window's plot, framed with a title and both axes' values and names.
    const cli::StepChart chart = cli::stepChart(driveCapture(rig), 2.0F, "x");
    // Only the size and the plot's position are used from this chart, so the title "x" has no
    // effect on the comparisons as long as the layout does not depend on the title.
    EXPECT_EQ(image.size(), chart.image.size());
    // Cutting out the plot makes the coordinates below relative to its corner. Its 206 rows span
    // 12 A, about 17.2 rows per ampere, so 2 A lies near 103 - 34.3 = 68.7, which is row 69.
    const QImage plotPart = image.copy(QRect(chart.plotAt, QSize(437, 206)));
    EXPECT_GT(pixelsOf(plotPart, plot::kCurveColor), 200);
    // Full view from +6 A to -6 A: the set-point (2 A) is on row 69, the zero line on row 103.
    EXPECT_EQ(plotPart.pixelColor(300, 69), QColor(243, 81, 33));
    EXPECT_EQ(plotPart.pixelColor(300, 103), QColor(39, 20, 100));
    // QImage counts images of different formats as unequal, and a loaded PNG need not have the
    // format of the drawn picture, so both sides are converted first.
    EXPECT_EQ(plotPart.convertToFormat(QImage::Format_RGB32),
              plot::capturePicture(driveCapture(rig), 2.0F).convertToFormat(QImage::Format_RGB32));
    // Text in the title strip, left of the plot (the amperes) and below it (the samples).
    const auto inked = [&](const QRect& area) {
        int n = 0;
        // QRect's bottom and right are the last row and column inside the area, hence the <= in
        // both loops. A pixel counts as ink when its lightness is in the darker half, which
        // includes softened edges of letters.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
            }
        }
        return n;
    };
    // The three areas stop one or two pixels short of the plot, so that its edge is not counted as
    // text. Below the plot, for example, 208 is its 206 rows plus a gap of 2.
    EXPECT_GT(inked(QRect(0, 0, image.width(), chart.plotAt.y() - 1)), 50) << "title";
    EXPECT_GT(inked(QRect(0, chart.plotAt.y(), chart.plotAt.x() - 2, 206)), 50) << "amperes";
    EXPECT_GT(inked(QRect(0, chart.plotAt.y() + 208, image.width(), 30)), 50) << "samples";
}

// The PNG's axes are marked at round values (1, 2 or 5 x 10^n), never at the grid's
// quarters of 199 samples (49.8, 99.5, 149).
TEST(StepChartTicks, RoundStepsThatFitTheRange) {
    // Each row gives a range and the ticks expected when seven are asked for. In the rows with a
    // width, the next finer round step would give more than seven: 0 to 199 in steps of 20 has ten
    // ticks, so the step is 50. Ticks need not reach the ends, as with 7.5, and a range of no
    // width gives a single tick.
    struct Case {
        double low, high;
        std::vector<double> expected;
    } const cases[] = {
        {0.0, 199.0, {0, 50, 100, 150}},
        {-6.0, 6.0, {-6, -4, -2, 0, 2, 4, 6}},
        {-7.5, 7.5, {-6, -4, -2, 0, 2, 4, 6}},
        {-0.2, 0.2, {-0.2, -0.1, 0, 0.1, 0.2}},
        {0.0, 9.0, {0, 2, 4, 6, 8}},
        {0.0, 0.0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " .. " << c.high);
        const std::vector<double> ticks = cli::RoundTicks(c.low, c.high, 7);
        // The sizes must agree before the loop, which indexes the expected values by the position
        // of the actual ones.
        ASSERT_EQ(ticks.size(), c.expected.size());
        // Multiples of 0.1 have no exact binary form, so the values are compared within a
        // tolerance.
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.expected[i], 1e-9);
    }
}

// The starting gains differ from the simulated drive's own 1000 and 200, so 700 and 90 can come
// back only if the command read them before writing its own.
TEST(CliStep, RestorePutsTheOldGainsBackAfterTheTest) {
    CliRig rig;
    rig.drive.model().setReg(0, 700);
    rig.drive.model().setReg(1, 90);

    ASSERT_EQ(rig.run({"step", "--kp", "1200", "--ki", "300", "--amps", "2", "--restore"}),
              cli::kExitOk)
        << rig.errText().toStdString();

    const auto requests = rig.requestsHex();
    // Test mode off, the old gains written, then read back for the message.
    ASSERT_GE(requests.size(), 5U);
    // The size check above keeps end() - 5 inside the list. The closing reads matter because the
    // message reports what the drive answers, not merely what was written.
    EXPECT_EQ(std::vector<std::string>(requests.end() - 5, requests.end()),
              (std::vector<std::string>{writeHex(2, 0), writeHex(0, 700), writeHex(1, 90),
                                        readHex(0), readHex(1)}));
    EXPECT_TRUE(rig.outText().startsWith("Overshoot ")) << rig.outText().toStdString();
    // The full text is compared, so it also shows that no warning about uncommitted parameters
    // appears once the old gains are back.
    EXPECT_EQ(rig.errText(),
              "The old gains (P 700, I 90, read before the test) are back on the drive: it "
              "answers P 700, I 90.\n");
}

// Output files are tried before the drive is touched: a run that could not save its capture
// has not changed the drive's gains for nothing.
TEST(CliStep, AnOutputFileThatCannotBeWrittenStopsBeforeTheDrive) {
    for (const char* option : {"--png", "--csv"}) {
        CliRig rig;
        QTemporaryDir dir;
        // The folder does not exist inside the fresh temporary directory, so creating the file
        // fails whatever rights the user running the test has.
        const QString file = dir.filePath(QStringLiteral("no such folder/step.out"));

        EXPECT_EQ(rig.run({"step", "--kp", "1000", "--ki", "200", "--amps", "1", option, file}),
                  cli::kExitOutput);

        // The rig counts each attempt to open a port, so zero is stricter than an empty request
        // list: the port was not even asked for.
        EXPECT_EQ(rig.opens, 0);
        EXPECT_TRUE(rig.drive.requests().empty());
        EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: cannot write " + file + ": "))
            << rig.errText().toStdString();
        EXPECT_TRUE(rig.errText().endsWith(". The drive was not touched.\n"))
            << rig.errText().toStdString();
    }
    // tune must make the same check before its first request, here with an absolute path in a
    // folder that does not exist.
    CliRig tune;
    EXPECT_EQ(tune.run({"tune", "--amps", "1", "--csv", "/nonexistent/best.csv"}),
              cli::kExitOutput);
    EXPECT_TRUE(tune.drive.requests().empty());
}

// Fails the run after test mode has begun, the point where giving up without a further write would
// leave the drive in it.
TEST(CliStep, ACaptureThatNeverComesStillEndsTestMode) {
    CliRig rig;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("step.csv"));
    // Answers the gains, amplitude and start (registers below 5), never the capture.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 5});

    EXPECT_EQ(rig.run({"step", "--kp", "1000", "--ki", "200", "--amps", "1", "--csv", csv}),
              cli::kExitSilent);

    const auto requests = rig.requestsHex();
    // Two gain reads, four writes (both gains, amplitude, start), twelve tries at the capture and
    // one write to end test mode make 19 frames. The capture tries are therefore at indexes 6 to
    // 17.
    ASSERT_EQ(requests.size(), 2U + 4U + 12U + 1U);  // the capture read tried 12 times
    for (std::size_t k = 6; k < 18; ++k) EXPECT_EQ(requests[k], readHex(5, 200));
    EXPECT_EQ(requests.back(), writeHex(2, 0));
    EXPECT_FALSE(rig.drive.model().inTestMode());
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading the capture (registers 5..204): the drive did not answer "
              "on sim\n");
    EXPECT_TRUE(rig.outText().isEmpty());
    // Output files are tried before the drive is touched, so this also checks that the try leaves
    // no empty file behind when the run fails later.
    EXPECT_FALSE(QFile::exists(csv));
}

// Without an answer to the first read the old gains are unknown, so the command must stop before
// it overwrites them.
TEST(CliStep, ASilentDriveIsNotWrittenTo) {
    CliRig rig;
    rig.drive.setFault({sim::Fault::Silent});

    EXPECT_EQ(rig.run({"step", "--kp", "1000", "--ki", "200", "--amps", "1"}), cli::kExitSilent);

    // Register 0 is read twelve times; nothing is written.
    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>(12, readHex(0)));
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading the proportional gain (register 0): the drive did not "
              "answer on sim\n");
}

TEST(CliStep, ADriveThatFallsSilentInTestModeIsToldToLeaveItAndSaysItMayNotHave) {
    CliRig rig;
    // The callback runs as the virtual clock handles events, which lets the drive fall silent in
    // the middle of the command. Waiting for test mode lets the gains, amplitude and start through
    // first.
    rig.clock.everyEvents([&] {
        if (rig.drive.model().inTestMode()) rig.drive.setFault({sim::Fault::Silent});
    });

    EXPECT_EQ(rig.run({"step", "--kp", "1000", "--ki", "200", "--amps", "1"}), cli::kExitSilent);

    const auto requests = rig.requestsHex();
    // These are 30 frames: 2 reads, 4 writes, then 12 tries each for the capture and for ending
    // test mode. The last write is repeated like any other request before the command gives up.
    ASSERT_EQ(requests.size(), 2U + 4U + 12U + 12U);  // capture, then register 2 = 0
    EXPECT_EQ(requests.back(), writeHex(2, 0));
    // The first failure stays the main message. The second line is added because the drive's state
    // is unknown when the write that ends test mode gets no answer.
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading the capture (registers 5..204): the drive did not answer "
              "on sim\n"
              "veltrane-cli: the drive may still be in test mode: register 2 = 0 was not "
              "answered\n");
}

// Every write answered with a bad CRC: the step stops at register 0, and ending test mode
// (register 2 = 0) fails as well; the message shows what came for register 0's write.
TEST(CliStep, AFailureShowsTheBytesOfTheRequestItNames) {
    CliRig rig;
    // Two requests are the reads of the old gains. Bad replies begin after them, so the first
    // exchange to fail is the write of register 0.
    rig.clock.everyEvents([&] {
        if (rig.drive.requests().size() >= 2) rig.drive.setFault({sim::Fault::CorruptCrc});
    });

    EXPECT_EQ(rig.run({"step", "--kp", "1200", "--ki", "200", "--amps", "1"}),
              cli::kExitCheckFailed);

    const QString err = rig.errText();
    EXPECT_TRUE(err.startsWith(QStringLiteral("veltrane-cli: writing the proportional gain "
                                              "(register 0): a reply with a bad CRC")))
        << err.toStdString();
    // 04 B0 is 4 x 256 + 176 = 1200, the value of --kp, which identifies these bytes as belonging
    // to the write named in the message.
    EXPECT_TRUE(err.contains(QStringLiteral("(01 06 00 00 04 B0 "))) << err.toStdString();
    // Ending test mode fails later with bytes of its own; they must not replace those of the first
    // failure.
    EXPECT_FALSE(err.contains(QStringLiteral("01 06 00 02 00 00"))) << err.toStdString();
    // The write that ends test mode is sent even though the run failed on the first gain.
    EXPECT_EQ(rig.requestsHex().back(), writeHex(2, 0));
}

// A stop request (Ctrl+C, SIGTERM, SIGHUP) lets the running test finish, then test mode
// ends and the drive's own gains go back; one before the test writes nothing.
TEST(CliStep, AStopDuringTheTestEndsTestModeAndPutsTheOldGainsBack) {
    CliRig rig;
    rig.drive.model().setReg(0, 700);
    rig.drive.model().setReg(1, 90);
    // The flag is raised only once test mode is on, so the stop request falls inside the running
    // test and not before it.
    rig.clock.everyEvents([&] {
        if (rig.drive.model().inTestMode()) rig.interruptFlag = true;
    });
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("step.csv"));

    EXPECT_EQ(rig.run({"step", "--kp", "1200", "--ki", "300", "--amps", "2", "--csv", csv}),
              cli::kExitMismatch);

    EXPECT_EQ(rig.drive.model().stepTestsRun(), 1);
    // The old gains go back here without --restore. Unlike that option, the stop path ends with
    // the write of register 1 and does not read the gains back.
    const auto requests = rig.requestsHex();
    ASSERT_GE(requests.size(), 3U);
    EXPECT_EQ(requests[requests.size() - 3], writeHex(2, 0));
    EXPECT_EQ(requests[requests.size() - 2], writeHex(0, 700));
    EXPECT_EQ(requests.back(), writeHex(1, 90));
    EXPECT_FALSE(rig.drive.model().inTestMode());
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: stopped: test mode is off and the old gains (P 700, I 90) are back "
              "on the drive\n");
    // A stopped run gives no metrics and no file, although its one test was completed.
    EXPECT_TRUE(rig.out.isEmpty());
    EXPECT_FALSE(QFile::exists(csv));

    // With the flag already set, step still reads both gains but stops before its first write, so
    // there is nothing to undo.
    CliRig early;
    early.interruptFlag = true;
    EXPECT_EQ(early.run({"step", "--kp", "1200", "--ki", "300", "--amps", "2"}),
              cli::kExitMismatch);
    EXPECT_EQ(early.requestsHex(), (std::vector<std::string>{readHex(0), readHex(1)}));
}

struct BadArguments {
    // Also serves as the suffix of the generated test's name, so it must be unique in the table
    // and made only of characters GoogleTest accepts there.
    const char* name;
    QStringList arguments;
    const char* message;  // part of the one line on standard error
};
// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// contents.
void PrintTo(const BadArguments& row, std::ostream* out) {
    *out << row.name;
}

class CurrentLoopBadArguments : public ::testing::TestWithParam<BadArguments> {};

// Bad arguments must be refused before a port is opened. Counting line ends keeps the report to a
// single line, so a usage hint cannot be added after the message.
TEST_P(CurrentLoopBadArguments, UsageErrorAndNothingSent) {
    CliRig rig;
    EXPECT_EQ(rig.run(GetParam().arguments), cli::kExitUsage);
    EXPECT_EQ(rig.opens, 0);
    EXPECT_TRUE(rig.drive.requests().empty());
    const QString err = rig.errText();
    EXPECT_TRUE(err.startsWith("veltrane-cli: ")) << err.toStdString();
    EXPECT_TRUE(err.contains(GetParam().message)) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1);
}

const QString kStepUsage = QStringLiteral("usage: veltrane-cli step --kp N --ki N --amps A");

INSTANTIATE_TEST_SUITE_P(
    Table, CurrentLoopBadArguments,
    ::testing::Values(
        BadArguments{"KpAbove3000",
                     {"step", "--kp", "3001", "--ki", "0", "--amps", "1"},
                     "--kp takes a whole number 0..3000"},
        BadArguments{"KpNegative",
                     {"step", "--kp", "-1", "--ki", "0", "--amps", "1"},
                     "--kp takes a whole number 0..3000"},
        BadArguments{"KpNotANumber",
                     {"step", "--kp", "fast", "--ki", "0", "--amps", "1"},
                     "--kp takes a whole number 0..3000"},
        BadArguments{"KpFraction",
                     {"step", "--kp", "12.5", "--ki", "0", "--amps", "1"},
                     "--kp 12.5: register 0 holds whole numbers; the nearest it holds is 12"},
        BadArguments{"KiFraction",
                     {"step", "--kp", "1000", "--ki", "200.7", "--amps", "1"},
                     "--ki 200.7: register 1 holds whole numbers; the nearest it holds is 201"},
        BadArguments{"KiAbove1000",
                     {"step", "--kp", "1000", "--ki", "1000.5", "--amps", "1"},
                     "--ki takes a whole number 0..1000"},
        BadArguments{"AmpsAbove5",
                     {"step", "--kp", "1000", "--ki", "200", "--amps", "5.1"},
                     "--amps takes 0 to 5 amperes"},
        BadArguments{"AmpsNan",
                     {"step", "--kp", "1000", "--ki", "200", "--amps", "nan"},
                     "--amps takes 0 to 5 amperes"},
        BadArguments{
            "StepWithoutKi", {"step", "--kp", "1000", "--amps", "1"}, "usage: veltrane-cli step"},
        BadArguments{"StepWithMaxTests",
                     {"step", "--kp", "1000", "--ki", "200", "--amps", "1", "--max-tests", "3"},
                     "--max-tests does not go with step"},
        BadArguments{"TuneWithoutAmps", {"tune"}, "usage: veltrane-cli tune --amps A"},
        BadArguments{"TuneAtZeroAmps",
                     {"tune", "--amps", "0"},
                     "--amps takes more than 0 and up to 5 amperes"},
        BadArguments{"TuneMaxTestsZero",
                     {"tune", "--amps", "1", "--max-tests", "0"},
                     "--max-tests takes 1..100 tests"},
        BadArguments{
            "TuneWithKp", {"tune", "--amps", "1", "--kp", "1000"}, "--kp does not go with tune"},
        BadArguments{"PngWithWatch", {"watch", "--png", "x.png"}, "--png does not go with watch"}),
    [](const auto& info) { return std::string(info.param.name); });

// How many tests the search takes is not fixed here; the checks hold for any count from 1 to 25
// and derive the rest from the output and the drive's registers.
TEST(CliTune, MeetsTheTargetAndLeavesTheBestGainsUncommitted) {
    CliRig rig;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("best.csv"));

    const QString png = dir.filePath(QStringLiteral("best.png"));

    ASSERT_EQ(rig.run({"tune", "--amps", "1", "--csv", csv, "--png", png}), cli::kExitOk)
        << rig.errText().toStdString();

    // First the drive's own gains are read, then the tests.
    const auto requests = rig.requestsHex();
    ASSERT_GE(requests.size(), 3U);
    EXPECT_EQ(requests[0], readHex(0));
    EXPECT_EQ(requests[1], readHex(1));
    const auto writes = writesOnWire(rig);
    for (const WireWrite& write : writes) {
        EXPECT_NE(write.reg, 12) << "nothing is committed to EEPROM";
        if (write.reg == 0) {
            EXPECT_GE(write.value, 1);
            EXPECT_LE(write.value, 3000);
        }
        if (write.reg == 1) {
            EXPECT_LE(write.value, 1000);
        }
        if (write.reg == 4) {
            // The amplitude stays the same in every trial: 1 A x 1024.
            EXPECT_EQ(write.value, 1024);
        }
    }
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
    EXPECT_FALSE(rig.drive.model().inTestMode());

    // One line per test, then the figures before and after; the drive holds the "After" gains.
    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    // One test line plus "Before" and "After" is the least a successful run prints; the indexing
    // from the end below relies on it.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Test 1/25: P 1000, I 200, overshoot "))
        << lines[0].toStdString();
    const QString after = lines.back();
    // Built from the registers the drive holds now, so the printed gains and the real ones cannot
    // differ unnoticed.
    const QString expected = QStringLiteral("After:  P %1, I %2: ")
                                 .arg(rig.drive.model().reg(0))
                                 .arg(rig.drive.model().reg(1));
    EXPECT_TRUE(after.startsWith(expected))
        << after.toStdString() << " / " << expected.toStdString();
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("Before: P 1000, I 200: "));
    // All lines but the last two are tests. With 5 lines there are 3 tests, and lines[2] must
    // begin with "Test 3/25".
    const int tests = static_cast<int>(lines.size()) - 2;
    EXPECT_LE(tests, 25);
    EXPECT_TRUE(lines[tests - 1].startsWith(QStringLiteral("Test %1/25: ").arg(tests)));
    EXPECT_EQ(rig.errText(),
              QStringLiteral("The gains P %1, I %2 are on the drive, not committed to EEPROM.\n"
                             "veltrane-cli: warning: 2 parameters are not in the drive's EEPROM "
                             "(lost at power-off); \"veltrane-cli commit\" commits them\n")
                  .arg(rig.drive.model().reg(0))
                  .arg(rig.drive.model().reg(1)));

    const QString text = readText(csv);
    EXPECT_TRUE(text.contains("sample,amperes")) << text.toStdString();
    // Subtracting the line ends before the heading leaves those of the heading and its 200
    // samples, 201 in all. Without a heading, left(-1) returns the whole text and the difference
    // is 0, which fails.
    EXPECT_EQ(text.count('\n') - text.left(text.indexOf("sample,amperes")).count('\n'), 201);
    // The picture is of the best capture, the one the "After" gains gave.
    const QImage image(png);
    // The plot alone is 437 pixels wide, so a wider image shows that the frame with the axis text
    // was drawn too.
    EXPECT_GT(image.width(), 437);
    EXPECT_GT(pixelsOf(image, plot::kCurveColor), 200);
}

TEST(CliTune, ADriveThatGoesSilentPutsTheOldGainsBack) {
    CliRig rig;
    rig.drive.model().setReg(0, 700);
    rig.drive.model().setReg(1, 90);
    // Gains, amplitude and start are still answered, so the first test begins but its capture
    // cannot be read. That is why the message counts 0 tests.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 5});

    EXPECT_EQ(rig.run({"tune", "--amps", "1"}), cli::kExitSilent);

    // Taking only the writes leaves out the repeated capture reads, so the last three entries are
    // the clean-up steps.
    const auto writes = writesOnWire(rig);
    ASSERT_GE(writes.size(), 3U);
    // Test mode ends, then the old gains go back.
    EXPECT_EQ(writes[writes.size() - 3].reg, 2);
    EXPECT_EQ(writes[writes.size() - 3].value, 0);
    EXPECT_EQ(writes[writes.size() - 2].reg, 0);
    EXPECT_EQ(writes[writes.size() - 2].value, 700);
    EXPECT_EQ(writes.back().reg, 1);
    EXPECT_EQ(writes.back().value, 90);
    // The frames show that the writes were sent; the registers show that the drive took them.
    EXPECT_EQ(rig.drive.model().reg(0), 700);
    EXPECT_EQ(rig.drive.model().reg(1), 90);
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: auto-tune after 0 tests: the drive did not answer on sim\n"
              "veltrane-cli: the old gains (P 700, I 90) are back on the drive\n");
}

TEST(CliTune, OutputThatFailsStopsLikeASignalAndPutsTheOldGainsBack) {
    CliRig rig;
    // With no room at all, any write of at least one byte fails. The first output is the line
    // printed after the first test, so exactly one test has run when the failure is noticed.
    rig.outRoom = 0;  // the first trial line does not go out

    EXPECT_EQ(rig.run({"tune", "--amps", "1"}), cli::kExitOutput);

    EXPECT_EQ(rig.drive.model().stepTestsRun(), 1);
    const auto requests = rig.requestsHex();
    ASSERT_GE(requests.size(), 3U);
    EXPECT_EQ(requests[requests.size() - 3], writeHex(2, 0));
    // 1000 and 200 are the simulated drive's starting gains, as this test sets none of its own.
    EXPECT_EQ(requests[requests.size() - 2], writeHex(0, 1000));
    EXPECT_EQ(requests.back(), writeHex(1, 200));
    // Only the end is compared, so other messages may come before the reason the output failed.
    EXPECT_TRUE(rig.errText().endsWith(
        "veltrane-cli: cannot write to standard output: No space left on device\n"))
        << rig.errText().toStdString();
}

TEST(CliTune, CtrlCStopsAfterTheRunningTestAndPutsTheOldGainsBack) {
    CliRig rig;
    // The flag is already set when the run starts, yet tune completes one test before acting on
    // it, whereas step with an early flag stops before its first write.
    rig.interruptFlag = true;  // pressed while the first test runs

    EXPECT_EQ(rig.run({"tune", "--amps", "1"}), cli::kExitMismatch);

    EXPECT_EQ(rig.drive.model().stepTestsRun(), 1);
    const auto requests = rig.requestsHex();
    ASSERT_GE(requests.size(), 3U);
    EXPECT_EQ(requests[requests.size() - 3], writeHex(2, 0));
    EXPECT_EQ(requests[requests.size() - 2], writeHex(0, 1000));
    EXPECT_EQ(requests.back(), writeHex(1, 200));
    // The message gives the number of finished tests, and it comes after the old gains were
    // written back.
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: stopped after 1 tests; test mode is off and the old gains (P 1000, "
              "I 200) are back on the drive\n");
}

}  // namespace
}  // namespace veltrane::testing
