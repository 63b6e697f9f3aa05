// The command line itself: options, usage and port errors, help, progress on a terminal,
// the port list and how --port names a device.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/cli_help.h"
#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "cli/ports_command.h"
#include "cli_rig.h"
#include "link/port_names.h"
#include "link/port_open_failure.h"

namespace veltrane::testing {
namespace {

// Runs the command line in process against a simulated drive and checks what a user gets back: the
// exit code, standard output, standard error, and the port and TLS settings handed to the opener.
// A typical test builds a CliRig, sets its faults, ports or kept ports first, calls run() with an
// argument list and then reads what the rig recorded. Tables feed parameterized tests, and a row's
// name becomes the test's name. Some tests skip run() and call the help, port and message
// functions directly, which lets them pass in either operating system. Environment variables are
// shared by the whole process, so tests that set them remove them again.
struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints. Without it a failing row would be shown as a dump of the struct's bytes
// instead of its name.
void PrintTo(const UsageCase& row, std::ostream* out) {
    *out << row.name;
}

// The suite is empty because all it adds is the parameter type; each test builds its own rig, so
// no row sees output or counters left by another.
class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, GiveTheUsageCodeAndOneLineAndTouchNoPort) {
    // A fresh rig starts with no opens and empty output, which is what gives the zero and the
    // empty checks below their meaning.
    CliRig rig;
    EXPECT_EQ(rig.run(GetParam().arguments), cli::kExitUsage);
    EXPECT_EQ(rig.opens, 0);
    EXPECT_TRUE(rig.out.isEmpty());
    EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: ")) << rig.errText().toStdString();
    // The row's message is looked for anywhere in the text, so a row may give just a fragment such
    // as "--interval takes". The prefix and the line count are checked apart from it.
    EXPECT_TRUE(rig.errText().contains(GetParam().message)) << rig.errText().toStdString();
    // Exactly one newline means one line in all: neither a second message nor the whole help text
    // may follow the error.
    EXPECT_EQ(rig.errText().count('\n'), 1);
}

// Rows sit at the edges of what the parser accepts. 4294967796 is 2^32 + 500, so a value cut to 32
// bits would become 500 and pass as a good interval; the row demands a refusal. 31536000.5 is half
// a second past 365 days, which shows that the fraction counts. The range 16-26 must be refused
// for its member 26 alone, although 16 to 25 are valid. Names must be unique and hold only
// letters, digits or underscores, as GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command given"},
        UsageCase{"UnknownCommand", {"flash"}, "unknown command \"flash\""},
        UsageCase{"UnknownOption", {"read", "--colour"}, "Unknown option 'colour'"},
        UsageCase{"OptionOfAnotherCommand", {"read", "--clear"}, "--clear does not go with read"},
        UsageCase{"MissingFile", {"write"}, "usage: veltrane-cli write FILE [--no-commit]"},
        UsageCase{"SurplusArgument", {"read", "extra"}, "usage: veltrane-cli read"},
        UsageCase{"MissingOptionValue", {"read", "-o"}, "Missing value after '-o'"},
        UsageCase{"BadInterval", {"watch", "--interval", "fast"}, "--interval takes"},
        UsageCase{"ZeroCount", {"watch", "--count", "0"}, "--count takes"},
        UsageCase{"RegisterNotRecorded",
                  {"watch", "--registers", "16-26"},
                  "--registers: 26 is not one of 16-25 and 34-41"},
        UsageCase{"ZeroDuration",
                  {"watch", "--duration", "0"},
                  "--duration takes 0.001..31536000 seconds (365 days)"},
        UsageCase{"DurationPastAYear",
                  {"watch", "--duration", "31536000.5"},
                  "--duration takes 0.001..31536000 seconds (365 days)"},
        UsageCase{"IntervalPastThirtyTwoBits",
                  {"watch", "--interval", "4294967796"},
                  "--interval takes 1..3600000 milliseconds"},
        UsageCase{"RegistersWithRead",
                  {"read", "--registers", "34"},
                  "--registers does not go with read"},
        UsageCase{"PortPastTheHighest",
                  {"--port", "257", "read"},
                  "--port 257: port numbers go from 1 to 256 (COM1 to COM256); give other ports "
                  "by their device path"},
        UsageCase{"PortZeroAsCom", {"--port", "COM0", "read"}, "--port COM0: port numbers go"},
        UsageCase{"PortEmpty", {"--port", "", "read"}, "--port needs a port"},
        UsageCase{"PortBlank", {"--port", " ", "errors"}, "--port needs a port"},
        UsageCase{"PortComWithoutNumber", {"--port", "COMx", "read"}, "COM takes a number 1..256"},
        UsageCase{"HelpForNoSuchCommand", {"help", "flash"}, "unknown command \"flash\""},
        UsageCase{"RoundWithRead", {"read", "--round"}, "--round does not go with read"},
        UsageCase{"ReplyWaitPastAMinute",
                  {"--reply-wait", "70000", "read"},
                  "--reply-wait takes 0..60000 milliseconds"},
        UsageCase{"ReplyWaitNegative",
                  {"--reply-wait", "-1", "read"},
                  "--reply-wait takes 0..60000 milliseconds"},
        UsageCase{"ReplyWaitInSeconds",
                  {"--reply-wait=2s", "errors"},
                  "--reply-wait takes 0..60000 milliseconds"},
        UsageCase{"RestoreWithTune",
                  {"tune", "--amps", "1", "--restore"},
                  "--restore does not go with tune"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortArgument, AComNamePastTwelveIsThePortOfThatNumber) {
    // The variable may already be set in the environment the tests are started from, and it would
    // then decide the result below.
    qunsetenv("VELTRANE_COM200");
    QString error;
    // Lower case is used on purpose: the name must be recognised whatever its case, and the
    // Windows branch expects it back in capitals.
    const QString device = link::resolvePortArgument(QStringLiteral("com200"), &error);
#ifdef Q_OS_WIN
    // Windows numbers adapters as it likes: COM200 is the port of that name.
    EXPECT_EQ(device, QStringLiteral("COM200"));
    // On this branch the lookup succeeds, and a successful lookup must leave the error text as it
    // was, which is empty here.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
#else
    // Elsewhere the 200th serial device, which no machine here has.
    EXPECT_TRUE(device.isEmpty());
    // The error gives the number and the exact variable to set, so both must be derived from the
    // 200 in the argument.
    EXPECT_EQ(error, QStringLiteral("there is no serial port 200 (set VELTRANE_COM200 or use a "
                                    "device path)"));
#endif
    // Once the variable is set it decides on both systems: the name and the bare number lead to
    // the same path, and nothing here requires that the path exists. The calls below also show
    // that the error pointer may be left out.
    qputenv("VELTRANE_COM200", "/dev/pts/88");
    EXPECT_EQ(link::resolvePortArgument(QStringLiteral("COM200")), QStringLiteral("/dev/pts/88"));
    EXPECT_EQ(link::resolvePortArgument(QStringLiteral("200")), QStringLiteral("/dev/pts/88"));
    // Removed again because the environment outlives this test and later ones resolve ports too.
    qunsetenv("VELTRANE_COM200");
    // 257 is one past the highest number, so it is refused by range before any device matters. The
    // text differs from the one for 200, which is a valid number without a device.
    EXPECT_EQ(link::resolvePortArgument(QStringLiteral("COM257"), &error), QString());
    EXPECT_EQ(error, QStringLiteral("port 257 is outside 1..256"));
}

TEST(CliPort, APortThatCannotBeOpenedGivesThePortCode) {
    CliRig rig;
    // The rig answers the next open with this text instead of a working link.
    rig.openError = QStringLiteral("cannot open /dev/ttyUSB7: No such file or directory");

    // A port that cannot be opened has its own exit code, apart from a usage error and from a
    // drive that stays silent.
    EXPECT_EQ(rig.run({"--port", "/dev/ttyUSB7", "read"}), cli::kExitPort);

    // The path has to reach the opener as typed, with no numbering or renaming on the way.
    EXPECT_EQ(rig.lastPortArgument, "/dev/ttyUSB7");
    EXPECT_EQ(rig.errText(), "veltrane-cli: cannot open /dev/ttyUSB7: No such file or directory\n");
    // After a failed open nothing may be sent, so the simulated drive must have seen no request.
    EXPECT_TRUE(rig.drive.requests().empty());
}

// The TLS options are checked before the port opens and travel with it.
TEST(CliPort, TlsOptionsGoWithATlsPortAndAreCheckedBeforeItOpens) {
    // A SHA-256 fingerprint is 32 bytes, or 64 hex digits; "5A" thirty-two times gives just that,
    // and every byte is the same, which makes the decoded value easy to compare further down.
    const QString pin = QStringLiteral("5A").repeated(32);
    const struct {
        QStringList arguments;
        const char* err;
    } refused[] = {
        {{"--port", "tcp://10.0.0.7:4001", "--tls-ca", "ca.pem"},
         "--tls-ca goes with a port behind TLS: tcp+tls://HOST:PORT or rfc2217+tls://HOST:PORT"},
        {{"--port", "3", "--tls-pin", pin},
         "--tls-pin goes with a port behind TLS: tcp+tls://HOST:PORT or rfc2217+tls://HOST:PORT"},
        {{"--port", "tcp+tls://10.0.0.7:4001", "--tls-cert", "me.pem"},
         "--tls-cert needs its --tls-key"},
        {{"--port", "tcp+tls://10.0.0.7:4001", "--tls-key", "me.key"},
         "--tls-key needs its --tls-cert"},
        {{"--port", "rfc2217+tls://10.0.0.7:4001", "--tls-pin", "AB:CD"},
         "--tls-pin \"AB:CD\" is no SHA-256 fingerprint: it has 4 hex digits, not 64"},
    };
    // Each row gets its own rig, so the open counter proves for that row alone that the refusal
    // came before the port was touched.
    for (const auto& c : refused) {
        CliRig rig;
        // The command is added after the options here, so the rows hold only what differs. The
        // option checks must therefore work before a command has been read.
        EXPECT_EQ(rig.run(c.arguments + QStringList{"read"}), cli::kExitUsage) << c.err;
        // The whole line is compared, not a part of it. In the "AB:CD" row the colon is not
        // counted: two pairs make 4 hex digits, and 64 are wanted.
        EXPECT_EQ(rig.errText(), QStringLiteral("veltrane-cli: %1 (see veltrane-cli --help)\n")
                                     .arg(QString::fromUtf8(c.err)));
        EXPECT_EQ(rig.opens, 0);
    }
    CliRig rig;
    // The accepted case gives every TLS option at once, with the pin in lower case, to show that
    // the hex is read in either case. A failure ends the test here, since the settings compared
    // below would mean nothing.
    ASSERT_EQ(rig.run({"--port", "rfc2217+tls://10.0.0.7:4001", "--tls-ca", "ca.pem",
                       "--tls-cert", "me.pem", "--tls-key", "me.key", "--tls-pin",
                       pin.toLower(), "read"}),
              cli::kExitOk)
        << rig.errText().toStdString();
    EXPECT_EQ(rig.lastTls.caFile, QStringLiteral("ca.pem"));
    EXPECT_EQ(rig.lastTls.certificateFile, QStringLiteral("me.pem"));
    EXPECT_EQ(rig.lastTls.keyFile, QStringLiteral("me.key"));
    // The 64 digits must arrive as 32 raw bytes of value 0x5A, not as text.
    EXPECT_EQ(rig.lastTls.pinnedSha256, QByteArray(32, '\x5A'));
}

TEST(CliPort, OptionsMayComeBeforeOrAfterTheCommand) {
    CliRig rig;
    // Here the options follow the command, while many other tests put them in front. The port has
    // to reach the rig as the text "3", still unresolved, even together with --demo.
    ASSERT_EQ(rig.run({"read", "--port", "3", "--demo", "--json"}), cli::kExitOk);
    EXPECT_EQ(rig.lastPortArgument, "3");
    EXPECT_TRUE(rig.lastDemo);
}

// Help is part of the contract: a new command or exit code needs its line in the help text, and
// these lists are where its loss would show.
TEST(CliHelp, HasAnExamplePerCommandAndTheExitCodes) {
    CliRig rig;
    ASSERT_EQ(rig.run({"--help"}), cli::kExitOk);
    const QString help = rig.outText();
    // The examples are pieces of command lines without the --port part, because that part differs
    // between systems.
    for (const char* example :
         {"veltrane-cli ports", "read -o drive.txt", "write drive.txt", "diff drive.txt",
          "factory-reset --yes", "errors --release", "watch --interval 1000 --count 10",
          "step --kp 1200 --ki 300 --amps 2 --csv step.csv",
          "tune --amps 2 --max-tests 15 --csv best.csv"}) {
        EXPECT_TRUE(help.contains(example)) << example;
    }
    // Code and word are searched together with the two spaces between them, so a code that keeps
    // its number but changes its meaning fails.
    for (const char* code : {"2  usage", "3  port", "4  drive silent", "5  check failed",
                             "6  file invalid", "1  mismatch", "7  output"}) {
        EXPECT_TRUE(help.contains(code)) << code;
    }
    // The guide lies in a different place on each system, so the expected text follows the system
    // this test is built for.
    EXPECT_TRUE(help.contains(link::kThisOs == link::OsFamily::Windows
                                  ? QStringLiteral("guide\\index.html beside the programs")
                                  : QStringLiteral("/usr/share/doc/veltrane/guide/index.html")));
    // Asking for help must not need a drive or a port.
    EXPECT_EQ(rig.opens, 0);
}

// Each system's help names its own devices, stop requests and places, and nothing of the
// other's: no /dev/ttyUSB0, SIGHUP or man page on Windows, no COM3 or Ctrl+Break on Linux.
TEST(CliHelp, EachSystemHasItsOwnExamplesAndAdvice) {
    // The system is data in the row rather than a compile-time branch, so both help texts are
    // checked on whichever machine the tests run.
    struct Row {
        link::OsFamily os;
        QStringList mustHave;
        QStringList mustNotHave;
    };
    const Row rows[] = {
        {.os = link::OsFamily::Linux,
         .mustHave = {"veltrane-cli --port /dev/ttyUSB0 write drive.txt\n",
                      "veltrane-cli --port /dev/ttyUSB0 commit\n",
                      "Ctrl+C, SIGTERM, SIGHUP and a closed output pipe stop step, tune and watch",
                      "/usr/share/doc/veltrane/guide/index.html", "man veltrane-cli"},
         .mustNotHave = {"COM3", "Ctrl+Break", "console window", "guide\\index.html",
                         "Program Files"}},
        {.os = link::OsFamily::Windows,
         .mustHave = {"veltrane-cli --port COM3 write drive.txt\n",
                      "veltrane-cli --port COM3 commit\n",
                      "Ctrl+C, Ctrl+Break, closing the console window, logging off,\nshutting "
                      "down and a closed output pipe stop step, tune and watch",
                      "guide\\index.html beside the programs (C:\\Program Files\\Veltrane)"},
         .mustNotHave = {"/dev/", "SIGHUP", "SIGTERM", "dialout", "man veltrane-cli",
                         "/usr/share", "{device}"}},
    };
    for (const Row& row : rows) {
        // Both functions take the system as an argument, so no rig and no run are needed. The
        // second text is the help of a single command, which has its own example line.
        const QString help = cli::HelpText(row.os);
        const QString commit = cli::CommandHelpText(QStringLiteral("commit"), row.os);
        for (const QString& text : row.mustHave) {
            EXPECT_TRUE(help.contains(text)) << text.toStdString() << "\n" << help.toStdString();
        }
        // The forbidden words are searched in the general help and in the help of commit, since
        // either could name the other system's device. The Windows row also forbids "{device}", so
        // a placeholder left unfilled in the text is caught as well.
        for (const QString& text : row.mustNotHave) {
            EXPECT_FALSE(help.contains(text)) << text.toStdString();
            EXPECT_FALSE(commit.contains(text)) << text.toStdString();
        }
        // The example device comes from the link layer: with /dev/ttyUSB0 for Linux and COM3 for
        // Windows, this agrees with the commit lines demanded in the table.
        EXPECT_TRUE(commit.contains(QStringLiteral("Example:\n  veltrane-cli --port %1 commit\n")
                                        .arg(link::ExampleDevice(row.os))))
            << commit.toStdString();
    }
}

// "help COMMAND" and "COMMAND --help" show that command's synopsis, its own options (and no
// others) and an example.
TEST(CliHelp, EachCommandHasItsOwnHelp) {
    struct Row {
        const char* command;
        QStringList mustHave;
        QStringList mustNotHave;
    };
    // The forbidden list matters as much as the required one: it holds options of other commands,
    // such as --kp for read, which would show up if a command printed the shared option table
    // unfiltered.
    const Row rows[] = {
        {"write",
         {"Usage: veltrane-cli [--port P] [options] write FILE [--no-commit] [--round] "
          "[--by-position]\n",
          "--no-commit", "--round", "--by-position", "take the first sixteen lines",
          QStringLiteral("Example:\n  veltrane-cli --port %1 write drive.txt\n")
              .arg(link::ExampleDevice(link::kThisOs)),
          "--port P"},
         {"--kp", "--json", "write: "}},
        {"step",
         {"step --kp N --ki N --amps A", "--kp N", "a whole number 0..3000", "--restore",
          "--csv FILE", "Example:\n  veltrane-cli step --kp 1200"},
         {"--max-tests", "--no-commit"}},
        {"read", {"-o, --output FILE", "(\"-\": standard output)", "--json"}, {"--kp"}},
        {"ports",
         {"Usage: veltrane-cli [--port P] [options] ports [--probe]\n", "veltrane-cli ports\n",
          "--probe", "ask every port for register 0"},
         {"Common options", "--json"}},
    };
    for (const Row& row : rows) {
        // Both spellings go through the same checks, so the four rows make eight runs, and the two
        // ways of asking cannot drift apart.
        for (const QStringList& arguments :
             {QStringList{"help", row.command}, QStringList{row.command, "--help"}}) {
            // Output gathers in the rig, so a new one is needed per run; otherwise text from the
            // run before could satisfy or break a check.
            CliRig rig;
            ASSERT_EQ(rig.run(arguments), cli::kExitOk) << rig.errText().toStdString();
            const QString help = rig.outText();
            for (const QString& text : row.mustHave) {
                EXPECT_TRUE(help.contains(text))
                    << row.command << ": " << text.toStdString() << "\n"
                    << help.toStdString();
            }
            for (const QString& text : row.mustNotHave) {
                EXPECT_FALSE(help.contains(text)) << row.command << ": " << text.toStdString();
            }
            EXPECT_EQ(rig.opens, 0);
        }
    }
    // Without a command name, help falls back to the full text, recognised by the exit code table
    // that belongs to it.
    CliRig rig;
    ASSERT_EQ(rig.run({"help"}), cli::kExitOk);
    EXPECT_TRUE(rig.outText().contains("Exit codes:")) << "help alone is the whole help";
}

TEST(CliHelp, VersionNamesTheTool) {
    CliRig rig;
    ASSERT_EQ(rig.run({"--version"}), cli::kExitOk);
    // Only the start is compared, so a new version number does not break the test.
    EXPECT_TRUE(rig.outText().startsWith("veltrane-cli ")) << rig.outText().toStdString();
}

TEST(CliTrace, WritesEveryRequestAndReplyWithTheFailedChecksReason) {
    CliRig rig;
    // The fault applies to a single reply, so the first attempt fails its check and the second
    // gets a good answer. This is what makes the counts of two below possible.
    rig.drive.setFault({sim::Fault::CorruptCrc, 0, 0, 0, /*times=*/1});
    QTemporaryDir dir;
    // The file lies in a temporary directory that is deleted with its object, so the object has to
    // live until the file has been read.
    const QString path = dir.filePath("trace.txt");

    // The command as a whole still succeeds, because the retry covers the bad reply; the trace is
    // the place where the failed attempt can be seen.
    ASSERT_EQ(rig.run({"--trace", path, "errors"}), cli::kExitOk) << rig.errText().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The request reads as device 1, function 3, first register 0x0010 = 16 and count 0x000A = 10,
    // and the retry sends the same bytes again, hence two.
    const QString text = QString::fromUtf8(file.readAll());
    // The first reply fails its CRC, the second attempt is accepted.
    EXPECT_EQ(text.count(" TX 01 03 00 10 00 0A"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("! CRC failed")) << text.toStdString();
    // Both replies are traced, the rejected one included. They share this beginning: device 1,
    // function 3 and the two-byte length 0x0014 = 20, which is ten registers of two bytes each.
    EXPECT_EQ(text.count(" RX 01 03 00 14"), 2) << text.toStdString();
}

TEST(CliFast, ALateDriveStillAnswersWithinTheAttempts) {
    CliRig rig;
    // No repeat count is given here, unlike in the tests that want a single fault. The exit code
    // and the sixteen registers in the JSON show that a slow drive is still read in full with
    // --fast.
    rig.drive.setFault({sim::Fault::LateReply, 0, 200});
    ASSERT_EQ(rig.run({"--fast", "read", "--json"}), cli::kExitOk) << rig.errText().toStdString();
    EXPECT_EQ(rig.out.count("\"register\""), 16);
}

// --- what came instead of a reply -------------------------------------------------------

struct ArrivalCase {
    // One kind of faulty answer with the exit code and the text it leads to.
    const char* name;
    sim::Fault fault;
    int exitCode;
    const char* message;  // the whole line after "reading register 0 (Proportional Gain): "
};
void PrintTo(const ArrivalCase& row, std::ostream* out) {
    *out << row.name;
}

class Arrivals : public ::testing::TestWithParam<ArrivalCase> {};

// "Did not answer" only when nothing came; otherwise exit 5 with what came.
TEST_P(Arrivals, SayWhatCameInsteadOfAReply) {
    CliRig rig;
    // The fault alone is set; with no repeat count the retries do not rescue the read, so the
    // command ends with the message for that fault.
    rig.drive.setFault({GetParam().fault});

    EXPECT_EQ(rig.run({"read"}), GetParam().exitCode);

    const QString err = rig.errText();
    // The line always names the register that failed, here the first one read. Only the beginning
    // is compared, so the rows for noise, a wrong device and a bad CRC can stop before the bytes
    // that follow.
    EXPECT_TRUE(err.startsWith(QStringLiteral("veltrane-cli: reading register 0 (Proportional "
                                              "Gain): ") +
                               GetParam().message))
        << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    // A read that fails at its first register must not print a partial set, or a script could take
    // it for a result.
    EXPECT_TRUE(rig.out.isEmpty());
}

// A good reply for one register has 8 bytes: device, function, two for the length, two for the
// value and two for the CRC. Standard Modbus has a one-byte length and so 7 bytes, as in 01 03 02
// 03 E8 B8 FA. In the surplus row the first 8 bytes are good and the ninth is extra. Only silence
// gets the silent exit code; anything that arrived, however wrong, gets the check-failed code.
INSTANTIATE_TEST_SUITE_P(
    Table, Arrivals,
    ::testing::Values(
        ArrivalCase{"Silent", sim::Fault::Silent, cli::kExitSilent,
                    "the drive did not answer on sim\n"},
        ArrivalCase{"StandardModbus", sim::Fault::StandardReadReply, cli::kExitCheckFailed,
                    "7 of 8 bytes; a one-byte count: this device speaks standard Modbus, not the "
                    "QZ318-RL framing (01 03 02 03 E8 B8 FA)\n"},
        ArrivalCase{"SurplusByte", sim::Fault::SurplusByte, cli::kExitCheckFailed,
                    "9 bytes for a reply of 8: a good reply and 1 surplus byte(s) (noise on the "
                    "line, or a second device) (01 03 00 02 03 E8 E4 B4 00)\n"},
        ArrivalCase{"Noise", sim::Fault::Noise, cli::kExitCheckFailed,
                    "11 bytes for a reply of 8 that make no good reply (noise on the line, "
                    "another device or another baud rate)"},
        ArrivalCase{"WrongDevice", sim::Fault::WrongAddress, cli::kExitCheckFailed,
                    "a reply from device 2; the drive is device 1 (02 03 00 02 03 E8"},
        ArrivalCase{"BadCrc", sim::Fault::CorruptCrc, cli::kExitCheckFailed,
                    "a reply with a bad CRC"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- what the link saw --------------------------------------------------------------------

const QString kFiguresPrefix = QStringLiteral("veltrane-cli: link: ");
// The line break is part of the suffix because the text it is compared with keeps its own final
// one.
const QString kFiguresEnd = QStringLiteral(" ms (min / median / max)\n");

// One run with a fault, its arguments and the counters it must end with. The figures are a list of
// fragments, so a row can leave out the times, which vary from run to run.
struct FiguresCase {
    const char* name;
    sim::FaultConfig fault;
    QStringList arguments;
    int exitCode;
    QStringList figures;  // what the figures after "veltrane-cli: link: " hold
    int errLines;         // lines on standard error in all, the figures' the last
};
void PrintTo(const FiguresCase& row, std::ostream* out) {
    *out << row.name;
}

class LinkFigures : public ::testing::TestWithParam<FiguresCase> {};

// --stats: one line at the end on standard error with the counts, whatever the outcome, also
// with --quiet; nothing of it on standard output.
TEST_P(LinkFigures, AreTheLastLineOnStandardError) {
    const FiguresCase& row = GetParam();
    CliRig rig;
    // Rows without a fault pass an empty configuration, which leaves the drive answering normally.
    rig.drive.setFault(row.fault);

    EXPECT_EQ(rig.run(row.arguments), row.exitCode) << rig.errText().toStdString();

    const QString err = rig.errText();
    EXPECT_EQ(err.count('\n'), row.errLines) << err.toStdString();
    // The output ends in a newline, so splitting at newlines gives an empty last field. Starting
    // from the second field from the end therefore yields the last line together with its newline.
    const QString last = err.section('\n', -2);
    EXPECT_TRUE(last.startsWith(kFiguresPrefix + "requests ")) << err.toStdString();
    EXPECT_TRUE(last.endsWith(kFiguresEnd)) << err.toStdString();
    for (const QString& figure : row.figures) {
        EXPECT_TRUE(last.contains(figure)) << figure.toStdString() << "\n" << err.toStdString();
    }
    // The line must appear once in all; printing it at the failure and again at the end would be
    // caught here.
    EXPECT_EQ(err.count(kFiguresPrefix), 1) << err.toStdString();
    // Standard output may be piped to a file or another program, so none of the figures may leak
    // into it.
    EXPECT_FALSE(rig.outText().contains("link")) << rig.outText().toStdString();
}

// The part of the line in which each counter is zero. It stops after "round trip " because the
// times that follow are measured.
const QString kNothingSetAsideOrFailed = QStringLiteral(
    "late 0, doubled 0, unplaced 0, fences 0, CRC 0, length 0, echo 0, other 0; round trip ");

// The counters can be added up by hand. A healthy read asks 16 registers once: 16 requests and 16
// replies. One lost reply adds a retry and a fence: 16 + 1 + 1 = 18. With --fast the same fault
// gives 9 + 1 + 1 = 11. A silent drive is asked once and then 11 times more, so 12 requests and 12
// time-outs. A lasting bad CRC gives 1 + 4 = 5 requests and 5 CRC failures. With no accepted reply
// there is no round trip to measure, so dashes stand for the times.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkFigures,
    ::testing::Values(
        FiguresCase{
            "HealthyRead",
            {},
            {"--stats", "read"},
            cli::kExitOk,
            {"link: requests 16, replies 16, retries 0, time-outs 0, " + kNothingSetAsideOrFailed},
            1},
        FiguresCase{"Quiet",
                    {},
                    {"--quiet", "read", "--stats"},
                    cli::kExitOk,
                    {"link: requests 16, replies 16, retries 0, time-outs 0, "},
                    1},
        // The lost reply is asked for again, and the next register's read waits for a fence
        // that settles the line first.
        FiguresCase{"SilentOnce",
                    {sim::Fault::Silent, 0, 0, 0, /*times=*/1},
                    {"--stats", "read"},
                    cli::kExitOk,
                    {"link: requests 18, replies 16, retries 1, time-outs 1, late 0, doubled 0, "
                     "unplaced 0, fences 1, CRC 0, length 0, echo 0, other 0; round trip "},
                    1},
        FiguresCase{"FastSilentOnce",
                    {sim::Fault::Silent, 0, 0, 0, /*times=*/1},
                    {"--fast", "--stats", "read"},
                    cli::kExitOk,
                    {"link: requests 11, replies 9, ", "time-outs 1, ", "fences 1, "},
                    1},
        // The failure's line first, then the figures of the attempts that led to it.
        FiguresCase{
            "Silent",
            {sim::Fault::Silent},
            {"--stats", "read"},
            cli::kExitSilent,
            {"link: requests 12, replies 0, retries 11, time-outs 12, ", "round trip - / - / - ms"},
            2},
        FiguresCase{"BadCrc",
                    {sim::Fault::CorruptCrc},
                    {"--stats", "errors"},
                    cli::kExitCheckFailed,
                    {"link: requests 5, replies 0, retries 4, time-outs 0, late 0, doubled 0, "
                     "unplaced 0, fences 0, CRC 5, length 0, echo 0, other 0; round trip - / - / "
                     "- ms"},
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --stats the figures are not said, but a trace ends with them.
TEST(LinkFigures, ATraceEndsWithThemWithoutTheOption) {
    CliRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");

    ASSERT_EQ(rig.run({"--trace", path, "read"}), cli::kExitOk) << rig.errText().toStdString();

    // Without --stats a good read says nothing on standard error, even though the link is counted
    // and traced.
    EXPECT_TRUE(rig.err.isEmpty()) << rig.errText().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end in CR LF on Windows.
    const QStringList lines = QString::fromUtf8(file.readAll())
                                  .split(QRegularExpression(QStringLiteral("\r?\n")),
                                         Qt::SkipEmptyParts);
    // Sixteen requests and sixteen replies make 32 lines, and the figures are one more. The check
    // also has to come before the last line is taken, which would be undefined on an empty list.
    ASSERT_GE(lines.size(), 33);
    const QString last = lines.back();
    EXPECT_TRUE(last.contains(" -- link: requests 16, replies 16, retries 0, time-outs 0, "))
        << last.toStdString();
    // The shared suffix constant cannot be used here: the lines were split, so the newline it ends
    // with is gone.
    EXPECT_TRUE(last.endsWith(" ms (min / median / max)")) << last.toStdString();
    // The marker is written once per trace, at its end, and not after each register.
    EXPECT_EQ(lines.filter(" -- link: ").size(), 1);
}

// --reply-wait: the wait is on the link before its first request; the read still succeeds.
TEST(ReplyWait, LengthensEveryReplyWindowOfTheLink) {
    // The option is in milliseconds and the link's value in microseconds, so 500 becomes 500'000
    // and 60000, the largest value allowed, becomes 60'000'000. Leaving the option out and giving
    // 0 must have the same effect.
    const struct {
        QStringList arguments;
        std::uint64_t leastUs;
        std::uint64_t mostUs;
    } rows[] = {
        {{"read"}, 0, 0},
        {{"--reply-wait", "0", "read"}, 0, 0},
        {{"--reply-wait", "500", "read"}, 500'000, 500'000},
        {{"--fast", "--reply-wait=500", "read"}, 500'000, 500'000},
        {{"--reply-wait", "60000", "errors"}, 60'000'000, 60'000'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        CliRig rig;
        EXPECT_EQ(rig.run(row.arguments), cli::kExitOk) << rig.errText().toStdString();
        // The value is recorded when the link is ready and is absent if that point was not
        // reached, so it has to be checked before it is read.
        ASSERT_TRUE(rig.readyExtraWaitUs.has_value());
        // The two bounds are equal in each row, so together they demand the exact value.
        EXPECT_GE(*rig.readyExtraWaitUs, row.leastUs);
        EXPECT_LE(*rig.readyExtraWaitUs, row.mostUs);
    }
}

// A kept network port's extra reply wait is on the link when the port is opened by its name
// or its number; --reply-wait given takes its place, and a port kept without one adds none.
TEST(ReplyWait, AKeptPortsWaitIsOnTheLinkUnlessReplyWaitTakesItsPlace) {
    // The order matters: the first kept port is number 1001 and the second 1002, and the rows
    // below use these numbers. The second has no wait of its own.
    const std::vector<link::KeptPort> kept = {
        {.name = "plant-7", .address = "tcp://10.0.0.7:4001", .replyWaitMs = 500},
        {.name = "bench", .address = "tcp://127.0.0.1:4001"}};
    // The rows tell an option that is absent from one that is 0. Port 1001 alone brings 500 ms,
    // with --reply-wait 200 it gets 200 ms and not 700, and with --reply-wait 0 it gets none: the
    // option replaces the kept wait and is not added to it.
    const struct {
        QStringList arguments;
        std::uint64_t extraUs;
    } rows[] = {
        {{"--port", "plant-7", "read"}, 500'000},
        {{"--port", "1001", "--fast", "read"}, 500'000},
        {{"--port", "1001", "--reply-wait", "200", "read"}, 200'000},
        {{"--port", "1001", "--reply-wait", "0", "read"}, 0},
        {{"--port", "bench", "read"}, 0},
        {{"--port", "1002", "--reply-wait", "700", "read"}, 700'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        CliRig rig;
        // The kept ports must be in place before run(), which looks the name or number up in them.
        rig.kept = kept;
        EXPECT_EQ(rig.run(row.arguments), cli::kExitOk) << rig.errText().toStdString();
        ASSERT_TRUE(rig.readyExtraWaitUs.has_value());
        EXPECT_GE(*rig.readyExtraWaitUs, row.extraUs);
        EXPECT_LE(*rig.readyExtraWaitUs, row.extraUs);
    }
}

// A drive that answers later than the drive's own window allows is read at the first attempt
// once the wait covers the delay.
TEST(ReplyWait, AReplyLateByLessThanTheWaitIsTakenAtTheFirstAttempt) {
    // Both halves are needed: the run without the option shows that the delay really is too long
    // for the usual window, so the other run proves that the option made the difference.
    for (const bool withWait : {false, true}) {
        SCOPED_TRACE(withWait);
        CliRig rig;
        // A single reply comes 900 ms late. A wait of 1000 ms covers it, while without the option
        // the command has to ask again, and it still succeeds because the next reply is on time.
        rig.drive.setFault({sim::Fault::LateReply, 0, 900, 0, /*times=*/1});
        QStringList arguments{"--stats", "errors"};
        if (withWait) arguments = QStringList{"--reply-wait", "1000"} + arguments;
        EXPECT_EQ(rig.run(arguments), cli::kExitOk) << rig.errText().toStdString();
        // Compared with the flag itself, so the text must be there with the wait and must be
        // missing without it.
        EXPECT_EQ(rig.errText().contains("retries 0, time-outs 0"), withWait)
            << rig.errText().toStdString();
    }
}

// --- output that does not arrive ---------------------------------------------------------

TEST(CliOutputFailure, AFullStandardOutputIsAnErrorOfItsOwn) {
    // Each command writes its output in its own way, as a table, as JSON or line by line, and each
    // of them has to notice the failed write.
    for (const QStringList& arguments :
         {QStringList{"read"}, QStringList{"read", "--json"}, QStringList{"errors"},
          QStringList{"watch", "--count", "3"}}) {
        CliRig rig;
        // Room for ten bytes is less than any of these commands prints, so the write fails part
        // way and not at the first byte.
        rig.outRoom = 10;
        EXPECT_EQ(rig.run(arguments), cli::kExitOutput) << arguments.join(' ').toStdString();
        // Only the end is compared, since other messages may come before this one.
        EXPECT_TRUE(rig.errText().endsWith(
            "veltrane-cli: cannot write to standard output: No space left on device\n"))
            << rig.errText().toStdString();
    }
}

TEST(CliOutputFailure, AWatchStopsAtTheFirstLineThatDoesNotGoOut) {
    CliRig rig;
    rig.outRoom = 200;  // the header and a line or two

    // No --count is given, so nothing but the failed write ends this run; a watch that ignored the
    // failure would keep going.
    EXPECT_EQ(rig.run({"watch", "--interval", "100"}), cli::kExitOutput);

    // A line that was cut short has no newline, so this counts only the lines that went out whole,
    // the header among them.
    const auto lines = rig.out.count('\n');
    EXPECT_GE(lines, 2);
    // One sample of eight readings more than went out, then nothing.
    EXPECT_EQ(rig.drive.requests().size(), static_cast<std::size_t>(8 * lines));
}

TEST(CliOutputFailure, AnOutputFileThatCannotBeWrittenHasTheOutputCode) {
    CliRig rig;
    // The directory does not exist, so the file cannot be created. The code is the same as for a
    // full standard output: in both cases the result did not arrive where it was wanted.
    EXPECT_EQ(rig.run({"read", "-o", "/nonexistent/set.txt"}), cli::kExitOutput);
    // The system's reason follows the colon and differs between platforms, so the comparison stops
    // there.
    EXPECT_TRUE(rig.errText().startsWith("veltrane-cli: cannot write /nonexistent/set.txt: "))
        << rig.errText().toStdString();
}

// --- port messages ----------------------------------------------------------------------

struct PortMessageCase {
    // The facts about a failed open and the one sentence they must lead to.
    const char* name;
    link::PortOpenFacts facts;
    const char* message;
};
void PrintTo(const PortMessageCase& row, std::ostream* out) {
    *out << row.name;
}

class PortMessages : public ::testing::TestWithParam<PortMessageCase> {};

// The message is a function of the facts alone: no device is opened, so a failure on Windows can
// be checked on Linux and the other way round.
TEST_P(PortMessages, NameTheDeviceOnceAndGiveTheRightAdvice) {
    EXPECT_EQ(link::PortOpenMessage(GetParam().facts), GetParam().message);
}

// A device held by many processes (/dev/null by every daemon) names the first few and counts
// the rest.
TEST(PortHolders, TheFirstThreeAreNamedAndTheRestCounted) {
    // The numbers 100 to 143 make 44 holders. Three are named, so the text must end with "and 41
    // more".
    const QStringList many = [] {
        QStringList holders;
        for (int pid = 100; pid < 144; ++pid) holders << QStringLiteral("process %1 (sh)").arg(pid);
        return holders;
    }();
    // The rows step through the joints in the wording: none, one, two joined by "and", three with
    // a comma first, and four, where the cut begins and the "and" before the third name gives way
    // to the count.
    const struct {
        QStringList holders;
        QString text;
    } rows[] = {
        {{}, {}},
        {{"process 4711 (minicom)"}, "process 4711 (minicom)"},
        {{"process 1 (a)", "process 2 (b)"}, "process 1 (a) and process 2 (b)"},
        {{"process 1 (a)", "process 2 (b)", "process 3 (c)"},
         "process 1 (a), process 2 (b) and process 3 (c)"},
        {{"process 1 (a)", "process 2 (b)", "process 3 (c)", "process 4 (d)"},
         "process 1 (a), process 2 (b), process 3 (c) \u2026 and 1 more"},
        {many, "process 100 (sh), process 101 (sh), process 102 (sh) \u2026 and 41 more"},
    };
    for (const auto& row : rows) EXPECT_EQ(link::HoldersText(row.holders), row.text);
}

// A general hint that fits two causes at once. The rows below pass it in with a permission error,
// and the expected messages pick the one cause the facts point to rather than repeat it.
const QString kDialoutHint = QStringLiteral(
    "Permission denied: add your user to the 'dialout' group (sudo usermod -aG dialout $USER) "
    "and log in again, or close the program that holds the port.");

// The error text starts with the device name, which must not appear twice: "/tmp/file:
// Inappropriate ioctl for device" becomes one sentence with the path once. The facts decide the
// advice. With a known holder the message names it; with the same permission error and no holder
// it says that another program may have the port; when the second flag is false it explains how to
// get access, in the words of the system given in the row.
INSTANTIATE_TEST_SUITE_P(
    Table, PortMessages,
    ::testing::Values(
        PortMessageCase{"Busy",
                        {"/dev/ttyUSB0", "/dev/ttyUSB0: Permission error while locking the device",
                         kDialoutHint, true, true, "process 4711 (minicom)"},
                        "cannot open /dev/ttyUSB0: it is in use by process 4711 (minicom)."},
        PortMessageCase{
            "BusyHolderUnknown",
            {"/dev/ttyUSB0", "/dev/ttyUSB0: Permission denied", kDialoutHint, true, true, ""},
            "cannot open /dev/ttyUSB0: Permission denied. Another program may hold "
            "the port."},
        PortMessageCase{
            "NoAccess",
            {"/dev/ttyS0", "/dev/ttyS0: Permission denied", kDialoutHint, true, false, "", false,
             link::OsFamily::Linux},
            "cannot open /dev/ttyS0: permission denied. Add your user to the dialout "
            "group (sudo usermod -aG dialout $USER) and log in again."},
        PortMessageCase{
            "NoAccessOnWindows",
            {"COM3", "COM3: Access is denied.", "Another program may hold the port.", true, false,
             "", false, link::OsFamily::Windows},
            "cannot open COM3: access is denied. Windows lets one program at a time open a COM "
            "port: close the program that has it open (a terminal, another tuning tool) and try "
            "again."},
        PortMessageCase{"Missing",
                        {"/dev/ttyUSB7", "/dev/ttyUSB7: No such file or directory",
                         "Check that the USB adapter is plugged in.", false, true, ""},
                        "cannot open /dev/ttyUSB7: there is no such device. Check that the "
                        "adapter is plugged in (veltrane-cli ports lists the ports)."},
        PortMessageCase{
            "OtherReason",
            {"/tmp/file", "/tmp/file: Inappropriate ioctl for device", "", true, true, ""},
            "cannot open /tmp/file: Inappropriate ioctl for device"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- progress ---------------------------------------------------------------------------

TEST(CliProgress, ATerminalSeesTheStepsRewrittenOnOneLine) {
    CliRig rig;
    ASSERT_EQ(rig.run({"read"}, /*errIsTerminal=*/true), cli::kExitOk);
    const QString err = rig.errText();
    // The carriage return goes back to the start of the line, and the escape sequence ESC [ K
    // erases from the cursor to its end, so a shorter step leaves no remains of a longer one.
    EXPECT_TRUE(err.contains("\rReading parameters 1/16\x1b[K"));
    EXPECT_TRUE(err.contains("\rReading parameters 16/16\x1b[K"));
    // The last thing written is an empty, erased line, so the shell's prompt does not land behind
    // a stale counter.
    EXPECT_TRUE(err.endsWith("\r\x1b[K")) << "the line is cleared at the end";
    EXPECT_FALSE(rig.out.contains('\x1b')) << "standard output stays clean";
}

TEST(CliProgress, WriteCountsSeventeenStepsWithTheCommitLast) {
    // A first rig reads the drive to produce a valid parameter file; the write then runs on a
    // second one, whose standard error holds nothing but the progress of the write.
    CliRig source;
    QTemporaryDir dir;
    const QString file = dir.filePath("set.txt");
    ASSERT_EQ(source.run({"read", "-o", file}), cli::kExitOk);

    CliRig rig;
    ASSERT_EQ(rig.run({"write", file}, /*errIsTerminal=*/true), cli::kExitOk);
    const QString err = rig.errText();
    // Gives the position of a step in the output, or -1 when it is absent. A later step that is
    // missing therefore fails its comparison, as -1 is not greater than any position.
    const auto at = [&](const char* text) { return err.indexOf(text); };
    EXPECT_GE(at("\rWriting 1/17"), 0);
    EXPECT_GT(at("\rWriting 16/17"), at("\rWriting 7/17"));
    // Sixteen writes and the commit make the seventeen steps. The commit must come last, since it
    // stores what the writes before it have set.
    EXPECT_GT(at("\rCommitting to EEPROM"), at("\rWriting 16/17"));
    // The closing note comes on a line of its own, the progress line cleared first.
    EXPECT_TRUE(err.endsWith("\r\x1b[KWrote 16 parameters and committed them to EEPROM\n"))
        << err.toStdString();
}

TEST(CliProgress, NoneWhenStandardErrorIsNoTerminalOrQuiet) {
    // Two different reasons for silence: with false there is no terminal and no option, with true
    // there is a terminal and --quiet has to suppress the progress.
    for (const bool terminal : {false, true}) {
        CliRig rig;
        const QStringList arguments =
            terminal ? QStringList{"errors", "--quiet"} : QStringList{"errors"};
        ASSERT_EQ(rig.run(arguments, terminal), cli::kExitOk);
        EXPECT_TRUE(rig.err.isEmpty()) << terminal << rig.errText().toStdString();
    }
}

// --- ports ------------------------------------------------------------------------------

TEST(CliPorts, ListsNumberedDevicesWithTheirDetailsAndTheDialoutHint) {
    CliRig rig;
    link::SerialDeviceDetails usb;
    usb.device.systemLocation = "/dev/ttyUSB0";
    usb.device.byIdName = "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    usb.device.usb = true;
    usb.description = "FT232R USB UART";
    usb.vendorId = 0x0403;
    usb.productId = 0x6001;
    link::SerialDeviceDetails builtIn;
    builtIn.device.systemLocation = "/dev/ttyS0";
    link::SerialDeviceDetails unreached;
    unreached.device.systemLocation = "/dev/ttyS1";
    // The number 0 marks a device that has no port number. It is still listed, with a dash in
    // place of the number, as the last row below shows.
    rig.ports = {{1, usb}, {2, builtIn}, {0, unreached}};
    // Denied access is simulated by path, so the result does not depend on the rights of the user
    // who runs the tests.
    rig.denied = {"/dev/ttyS0"};

    ASSERT_EQ(rig.run({"ports"}), cli::kExitOk);

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // Columns are padded to line up, and simplified() folds each run of spaces into one, so the
    // comparison does not depend on column widths.
    EXPECT_EQ(lines[0].simplified(), "PORT DEVICE BY-ID DESCRIPTION USB ACCESS");
    // The vendor and product numbers are printed as four hex digits each, so 0x0403 keeps its
    // leading zero.
    EXPECT_EQ(lines[1].simplified(),
              "1 /dev/ttyUSB0 usb-FTDI_FT232R_USB_UART_A1-if00-port0 FT232R USB UART 0403:6001 "
              "yes");
    // A device that is not on USB gets a dash in each column it has no value for, which keeps the
    // number of columns the same in every row.
    EXPECT_EQ(lines[2].simplified(), "2 /dev/ttyS0 - - - no");
    EXPECT_EQ(lines[3].simplified(), "- /dev/ttyS1 - - - yes");
    EXPECT_TRUE(rig.errText().contains(link::NoAccessAdvice(link::kThisOs)))
        << rig.errText().toStdString();
    // Listing alone must leave the ports closed, since opening one could disturb a program that is
    // using it.
    EXPECT_EQ(rig.opens, 0);
}

// The network ports kept in the connection dialog come after the serial ports, numbered from
// 1001, with their names; --port takes the number or the name and brings the TLS settings,
// which an explicit --tls-* option overrides one by one.
TEST(CliPorts, KeptNetworkPortsAreListedWithTheirNumbersAfterTheSerialPorts) {
    CliRig rig;
    link::SerialDeviceDetails builtIn;
    builtIn.device.systemLocation = "/dev/ttyS0";
    rig.ports = {{1, builtIn}};
    // Their order fixes their numbers: 1001 and then 1002, whatever number of serial ports comes
    // before them.
    rig.kept = {{"plant-7", "rfc2217+tls://10.0.0.7:4001", {}},
                {"bench", "tcp://127.0.0.1:4001", {}}};

    ASSERT_EQ(rig.run({"ports"}), cli::kExitOk);

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1].simplified(), "1 /dev/ttyS0 - - - yes");
    // The kept name goes under the description heading, and "network" takes the place of yes or
    // no, because access is not tested for an address.
    EXPECT_EQ(lines[2].simplified(), "1001 rfc2217+tls://10.0.0.7:4001 - plant-7 - network");
    EXPECT_EQ(lines[3].simplified(), "1002 tcp://127.0.0.1:4001 - bench - network");
    EXPECT_EQ(lines[0].simplified(), "PORT DEVICE BY-ID DESCRIPTION USB ACCESS");

    // Without serial ports the kept ones are still listed.
    CliRig alone;
    alone.kept = rig.kept;
    ASSERT_EQ(alone.run({"ports"}), cli::kExitOk);
    // The heading and the two kept ports make three lines. The note that no ports were found
    // belongs only to a list that is empty altogether.
    EXPECT_EQ(alone.outText().split('\n', Qt::SkipEmptyParts).size(), 3);
    EXPECT_FALSE(alone.errText().contains("No serial ports")) << alone.errText().toStdString();
}

// A kept port's extra reply wait: a REPLY-WAIT column at the end, "-" where a port has none;
// a list without any wait has no such column (above).
TEST(CliPorts, KeptPortsExtraReplyWaitsAreTheLastColumn) {
    CliRig rig;
    link::SerialDeviceDetails builtIn;
    builtIn.device.systemLocation = "/dev/ttyS0";
    rig.ports = {{1, builtIn}};
    // Only the first port has a wait. One is enough for the column to appear, and the second then
    // shows a dash in it.
    rig.kept = {{.name = "plant-7", .address = "rfc2217://10.0.0.7:4001", .replyWaitMs = 1500},
                {.name = "bench", .address = "tcp://127.0.0.1:4001"}};

    ASSERT_EQ(rig.run({"ports"}), cli::kExitOk);

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].simplified(), "PORT DEVICE BY-ID DESCRIPTION USB ACCESS REPLY-WAIT");
    EXPECT_EQ(lines[1].simplified(), "1 /dev/ttyS0 - - - yes -");
    EXPECT_EQ(lines[2].simplified(), "1001 rfc2217://10.0.0.7:4001 - plant-7 - network 1500 ms");
    EXPECT_EQ(lines[3].simplified(), "1002 tcp://127.0.0.1:4001 - bench - network -");
    // The column lines up under its heading.
    EXPECT_EQ(lines[2].indexOf("1500 ms"), lines[0].indexOf("REPLY-WAIT"));
}

TEST(CliPorts, PortTakesAKeptPortsNumberOrNameWithItsTlsSettings) {
    // Each field gets its own value, so a setting that is dropped or put in the wrong field shows
    // in the comparison.
    link::TlsSettings tls;
    tls.caFile = "plant-ca.pem";
    tls.certificateFile = "client.pem";
    tls.keyFile = "client.key";
    tls.pinnedSha256 = QByteArray(32, '\x11');
    const std::vector<link::KeptPort> kept = {{"plant-7", "rfc2217+tls://10.0.0.7:4001", tls},
                                              {"bench", "tcp://127.0.0.1:4001", {}}};
    struct Case {
        QStringList arguments;
        const char* address;
        link::TlsSettings tls;
    };
    // What is expected when only the CA is overridden: the certificate, the key and the pin still
    // come from the kept port. A TLS option therefore replaces one field, not the whole set.
    link::TlsSettings otherCa = tls;
    otherCa.caFile = "other-ca.pem";
    // The upper-case row shows that names are matched without regard to case. The ports are given
    // in both ways, by name and by number, and must lead to the same address.
    const Case cases[] = {
        {{"--port", "1001", "read"}, "rfc2217+tls://10.0.0.7:4001", tls},
        {{"--port", "PLANT-7", "read"}, "rfc2217+tls://10.0.0.7:4001", tls},
        {{"--port", "1001", "--tls-ca", "other-ca.pem", "read"}, "rfc2217+tls://10.0.0.7:4001",
         otherCa},
        {{"--port", "bench", "read"}, "tcp://127.0.0.1:4001", {}},
        {{"--port", "1002", "read"}, "tcp://127.0.0.1:4001", {}},
    };
    for (const Case& c : cases) {
        CliRig rig;
        rig.kept = kept;
        // The exit code is not checked here; the test is about what was passed to the opener, and
        // exactly one open must have taken place.
        rig.run(c.arguments);
        EXPECT_EQ(rig.opens, 1) << c.arguments.join(' ').toStdString() << rig.errText().toStdString();
        EXPECT_EQ(rig.lastPortArgument, c.address) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(rig.lastTls, c.tls) << c.arguments.join(' ').toStdString();
    }
    // A kept port without TLS takes no TLS option; a number past the kept ones is none.
    CliRig rig;
    rig.kept = kept;
    // The check applies to the address the name stands for, so the option is refused although the
    // argument itself is just a name.
    EXPECT_EQ(rig.run({"--port", "bench", "--tls-ca", "ca.pem", "read"}), cli::kExitUsage);
    EXPECT_TRUE(rig.errText().contains("--tls-ca goes with a port behind TLS"))
        << rig.errText().toStdString();
    // Two ports are kept, 1001 and 1002, so 1003 is the first number without one. The same rig is
    // used again, which is why only the end of the error text is compared below.
    EXPECT_EQ(rig.run({"--port", "1003", "read"}), cli::kExitUsage);
    EXPECT_TRUE(rig.errText().endsWith(
        "veltrane-cli: --port 1003: no network port is kept as 1003; the kept ones are listed "
        "after the serial ports (Connect To Drive, \"Net…\"; veltrane-cli ports) (see "
        "veltrane-cli --help)\n"))
        << rig.errText().toStdString();
    // Neither of the two refused runs may have opened a port, and the counter covers both.
    EXPECT_EQ(rig.opens, 0);
}

// A VELTRANE_COMn naming a path where nothing is: "no such device", and no advice about
// access, which would not help; the advice for a device the user may not open is one line of
// its own, this system's: the dialout group on Linux, the program holding the port on
// Windows, where a COM port has one user at a time.
TEST(CliPorts, AMissingDeviceIsNoSuchDeviceAndTheAdviceIsALineOfItsOwn) {
    // The system and the access right vary independently, which gives the four rows. The missing
    // device is present in each, so the rows without denied access prove that it brings no advice
    // by itself.
    struct Case {
        link::OsFamily os;
        const char* builtIn;
        const char* named;
        bool denied;
        const char* advice;
    } const cases[] = {
        {.os = link::OsFamily::Linux, .builtIn = "/dev/ttyS0", .named = "/dev/ttyUSB9",
         .denied = false, .advice = ""},
        {.os = link::OsFamily::Linux, .builtIn = "/dev/ttyS0", .named = "/dev/ttyUSB9",
         .denied = true,
         .advice = "A port marked \"no\" cannot be opened. Add your user to the dialout group "
                   "(sudo usermod -aG dialout $USER) and log in again.\n"},
        {.os = link::OsFamily::Windows, .builtIn = "COM1", .named = "COM9", .denied = false,
         .advice = ""},
        {.os = link::OsFamily::Windows, .builtIn = "COM1", .named = "COM9", .denied = true,
         .advice = "A port marked \"no\" cannot be opened. Windows lets one program at a time "
                   "open a COM port: close the program that has it open (a terminal, another "
                   "tuning tool) and try again.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 denied %2").arg(c.builtIn).arg(c.denied).toStdString());
        CliRig rig;
        link::SerialDeviceDetails named;
        named.device.systemLocation = QString::fromLatin1(c.named);
        link::SerialDeviceDetails builtIn;
        builtIn.device.systemLocation = QString::fromLatin1(c.builtIn);
        rig.ports = {{1, builtIn}, {3, named}};
        // The path is known by number but leads to no device; this is kept apart from a denied one
        // because the listing has a different text for it.
        rig.missing = {named.device.systemLocation};
        if (c.denied) rig.denied = {builtIn.device.systemLocation};

        // The command is called directly because run() takes no system, while the options here do.
        // The byte arrays are declared before the buffers that write into them, so they outlive
        // them, and a buffer must be open before anything can be written to it.
        QByteArray out;
        QByteArray err;
        QBuffer outBuffer(&out);
        QBuffer errBuffer(&err);
        outBuffer.open(QIODevice::WriteOnly);
        errBuffer.open(QIODevice::WriteOnly);
        cli::CliOutput output(outBuffer, errBuffer, false, false);
        ASSERT_EQ(cli::PortsCommand(rig, output, {.probe = false, .os = c.os}), cli::kExitOk);
        const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1].simplified(),
                  QStringLiteral("1 %1 - - - %2").arg(c.builtIn, c.denied ? "no" : "yes"));
        EXPECT_EQ(lines[2].simplified(), QStringLiteral("3 %1 - - - no such device").arg(c.named));
        // The whole of standard error is compared, so the advice has to be the only thing there,
        // line break included.
        EXPECT_EQ(QString::fromUtf8(err), QString::fromLatin1(c.advice));
        // Checked on the raw output, since the split above drops empty parts and would hide a
        // missing final newline.
        EXPECT_TRUE(out.endsWith('\n'));
    }
}

// An FTDI adapter's latency timer, from the sysfs tree: a column, and how to lower it.
TEST(CliPorts, AnAdapterThatHoldsRepliesSaysHowToLowerIt) {
    QTemporaryDir sys;
    // The same path below a temporary root as in the real sysfs, so the lookup can be tested
    // without an adapter.
    const QString timerDir = sys.filePath("bus/usb-serial/devices/ttyUSB0");
    ASSERT_TRUE(QDir().mkpath(timerDir));
    QFile timer(timerDir + "/latency_timer");
    ASSERT_TRUE(timer.open(QIODevice::WriteOnly));
    timer.write("16\n");
    // Writes are buffered, so the file has to be closed before the command reads it.
    timer.close();
    CliRig rig;
    // From here on the lookup starts at the temporary root instead of the system's own tree.
    rig.sysRoot = sys.path();
    link::SerialDeviceDetails usb;
    usb.device.systemLocation = "/dev/ttyUSB0";
    usb.device.usb = true;
    link::SerialDeviceDetails builtIn;
    builtIn.device.systemLocation = "/dev/ttyS0";
    rig.ports = {{1, usb}, {2, builtIn}};

    ASSERT_EQ(rig.run({"ports"}), cli::kExitOk);

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].simplified(), "PORT DEVICE BY-ID DESCRIPTION USB ACCESS LATENCY");
    // The device is marked as USB but has no ids set, so they print as zeros; only a device that
    // is not on USB gets a dash there.
    EXPECT_EQ(lines[1].simplified(), "1 /dev/ttyUSB0 - - 0000:0000 yes 16 ms");
    // This port has no timer file, so it shows a dash under LATENCY. One adapter with a timer is
    // enough to bring the column in for the whole list.
    EXPECT_EQ(lines[2].simplified(), "2 /dev/ttyS0 - - - yes -");
    // The suggested command holds the path that was actually read, which here lies below the
    // temporary root, so the advice can be copied as it is.
    EXPECT_TRUE(rig.errText().contains(
        "/dev/ttyUSB0: the adapter holds each reply up to 16 ms; to lower it: echo 1 | sudo tee " +
        timerDir + "/latency_timer, or for good a udev rule"))
        << rig.errText().toStdString();
    EXPECT_TRUE(rig.errText().contains("ATTR{latency_timer}=\"1\"")) << rig.errText().toStdString();
}

TEST(CliPorts, NoPortsSaysSo) {
    CliRig rig;
    // Finding nothing is not a failure: the exit code is still success, and the note goes to
    // standard error so that a script reading the list simply gets no lines.
    ASSERT_EQ(rig.run({"ports"}), cli::kExitOk);
    EXPECT_TRUE(rig.out.isEmpty());
    EXPECT_EQ(rig.errText(), "No serial ports found. Plug in the adapter, or use --demo.\n");
}

// --- --port -----------------------------------------------------------------------------

struct PortArgumentCase {
    const char* name;
    const char* text;
    const char* device;  // empty: an error
};
void PrintTo(const PortArgumentCase& row, std::ostream* out) {
    *out << row.name;
}

class PortArguments : public ::testing::TestWithParam<PortArgumentCase> {};

TEST_P(PortArguments, NameADevice) {
    // The mapping is set for each row, so the three ways to write port 3 can be expected to give
    // one made-up path, whatever devices the machine has.
    qputenv("VELTRANE_COM3", "/dev/pts/77");
    qunsetenv("VELTRANE_COM12");
    QString error;
    const QString device = link::resolvePortArgument(GetParam().text, &error);
    EXPECT_EQ(device, GetParam().device);
    // Exactly one of the two is filled: a device comes without an error, and a missing device
    // always comes with a reason.
    EXPECT_EQ(error.isEmpty(), !device.isEmpty()) << error.toStdString();
    // Other tests in this process resolve port 3 as well and must not find this path.
    qunsetenv("VELTRANE_COM3");
}

// A number, COM3 and com3 all go through the variable, while a device path is handed back
// unchanged without a look at whether it exists. 0 and 257 lie just outside the range 1 to 256 at
// either end.
INSTANTIATE_TEST_SUITE_P(
    Table, PortArguments,
    ::testing::Values(PortArgumentCase{"Number", "3", "/dev/pts/77"},
                      PortArgumentCase{"ComName", "COM3", "/dev/pts/77"},
                      PortArgumentCase{"LowerCaseComName", "com3", "/dev/pts/77"},
                      PortArgumentCase{"DevicePath", "/dev/ttyUSB9", "/dev/ttyUSB9"},
                      PortArgumentCase{"Zero", "0", ""},
                      PortArgumentCase{"PastTheHighest", "257", ""},
                      PortArgumentCase{"ComWithoutNumber", "COMx", ""},
                      PortArgumentCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
