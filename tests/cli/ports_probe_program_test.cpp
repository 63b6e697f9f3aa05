// veltrane-cli ports --probe against veltrane-sim on pseudo-terminals: which port has the
// drive, each port asked once, nothing written.


#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "program_rig.h"

namespace veltrane::testing {
namespace {

// Runs the port probe of veltrane-cli as a real process against simulated drives and checks its
// table, its exit code and the traffic it caused. probe() passes the device paths in numbered
// environment variables, so a path's place in the list is the port number that answerOf() later
// looks up in the captured output. What the program printed is checked before what the drives
// received, because asking a SimDrive for its requests stops it.
struct ProbeRun {
    // Stays -1 when the program does not start, overruns its time-out or crashes; the texts then
    // may be empty too.
    int exitCode = -1;
    QString out;
    QString err;
};

// ports --probe with VELTRANE_COM1.. naming devices, in that order.
ProbeRun probe(const QStringList& devices) {
    QProcessEnvironment env = cleanEnvironment();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // Ports count from 1: devices.at(0) becomes VELTRANE_COM1.
        env.insert(QStringLiteral("VELTRANE_COM%1").arg(i + 1), devices.at(i));
    }
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), {"ports", "--probe"});
    ProbeRun run;
    if (!cli.waitForStarted(kStartMs) || !finishes(cli)) return run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// The PROBE column of the row of port number.
QString answerOf(const ProbeRun& run, int number) {
    // Columns are two blanks apart at least; ACCESS is the first "yes", "no" or "no such
    // device" column.
    const QRegularExpression row(
        QStringLiteral("^%1 +\\S+ .*?  (?:yes|no such device|no)  +(?:(?:-|\\d+ ms)  +)?(.*)$")
            .arg(number),
        QRegularExpression::MultilineOption);
    // MultilineOption lets ^ and $ match at line ends, so the number picks one row. The optional
    // group swallows a "-" or "16 ms" column: "2  /dev/pts/4  USB  yes  16 ms  silent" gives
    // "silent".
    const auto match = row.match(run.out);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

TEST(PortsProbeProgram, EachPortSaysWhatIsOnIt) {
    SimDrive drive;
    SimDrive silent({"--fault", "silent"});
    SimDrive echoing({"--echo"});
    SimDrive garbage({"--fault", "noise"});
    SimDrive held;
    // The path stays empty if the simulator did not start or printed no line in time; the holder
    // would then have no port to open.
    ASSERT_FALSE(held.device().isEmpty());
    PortHolder holder;
    // hold() returns after the drive has logged a reading, so the port is already taken when the
    // probe starts.
    ASSERT_TRUE(holder.hold(held));

    const ProbeRun run = probe({silent.device(), drive.device(), echoing.device(), garbage.device(),
                                held.device(), "/dev/no-such-tty"});

    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("PORT ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.section('\n', 0, 0).endsWith("PROBE")) << run.out.toStdString();
    EXPECT_EQ(answerOf(run, 1), "silent") << run.out.toStdString();
    EXPECT_EQ(answerOf(run, 2), "the drive answers (register 0 = 1000)") << run.out.toStdString();
    EXPECT_EQ(answerOf(run, 3),
              "the drive answers (register 0 = 1000; the line repeats our requests: a "
              "two-wire RS-485 adapter)")
        << run.out.toStdString();
    // The text between the brackets varies with the noise, so just both ends are compared.
    EXPECT_TRUE(answerOf(run, 4).startsWith("other bytes came (")) << run.out.toStdString();
    EXPECT_TRUE(answerOf(run, 4).endsWith("): another device")) << run.out.toStdString();
    EXPECT_TRUE(answerOf(run, 5).startsWith("in use by "));
    EXPECT_TRUE(answerOf(run, 5).contains(
        QStringLiteral("process %1 (veltrane-cli)").arg(holder.processId())))
        << run.out.toStdString();
    EXPECT_EQ(answerOf(run, 6), "no such device") << run.out.toStdString();
    EXPECT_TRUE(
        run.err.contains("it reaches whatever device is on that port. Nothing was "
                         "written."))
        << run.err.toStdString();

    // One read of register 0 on each line the probe opened, nothing else.
    const QStringList once{requestHex(3, 0, 1)};
    // The held drive is left out: its log also carries the holder's own readings.
    EXPECT_EQ(drive.requests(), once);
    EXPECT_EQ(silent.requests(), once);
    EXPECT_EQ(echoing.requests(), once);
    EXPECT_EQ(garbage.requests(), once);
    EXPECT_TRUE(holder.end());
}

TEST(PortsProbeProgram, NoDriveOnAnyPortIsExitCodeSilent) {
    SimDrive first({"--fault", "silent"});
    SimDrive second({"--fault", "silent"});
    SimDrive third({"--fault", "silent"});

    const ProbeRun run = probe({first.device(), second.device(), third.device()});

    // Unlike the mixed run above, where two answering ports were enough for kExitOk.
    EXPECT_EQ(run.exitCode, cli::kExitSilent) << run.out.toStdString();
    for (int number = 1; number <= 3; ++number) EXPECT_EQ(answerOf(run, number), "silent");
    EXPECT_TRUE(run.err.contains("The drive answered on none of the ports."))
        << run.err.toStdString();
}

}  // namespace
}  // namespace veltrane::testing
