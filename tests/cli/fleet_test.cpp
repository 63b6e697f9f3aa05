// The production line's pure parts: port lists, which arguments make a line run, and the
// report read back for --retry-failed, and where each drive's run leaves its result.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "cli/fleet.h"
#include "cli/fleet_report.h"
#include "cli/port_list.h"

namespace veltrane::testing {
namespace {

// Checks how a port argument becomes a list of ports, when a command line counts as a run over
// several ports, and how the results of such a run are written and read back. The tests call the
// cli functions directly on literal input and reach no drive; the two that write files do so in
// temporary folders. sampleDrives feeds both report tests, so CSV and JSON must give back the same
// two failed ports. PortListCase pairs an argument with either the list it yields or the start of
// its error.
struct PortListCase {
    const char* text;
    QStringList ports;
    const char* error;  // the start of the message; empty when the list is good
};

TEST(PortList, ExpandsEveryFormPortTakes) {
    // The ports the machine is taken to have, passed in so that the result does not depend on the
    // hardware. The word "all" is replaced by them where it stands, so "3,all" keeps 3 in front.
    const QStringList all{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    // In " 2 , 2,1-3" the spaces are trimmed, the second 2 is dropped and the range adds only 1
    // and 3. In "com255-256" the upper bound takes its COM from the lower one, and 256 is still
    // accepted. 99999999999 does not fit a 32-bit int and must end in the range error, not wrap to
    // a small number.
    const PortListCase cases[] = {
        {"1,2,5-8", {"1", "2", "5", "6", "7", "8"}, ""},
        {"COM3,/dev/ttyS0", {"COM3", "/dev/ttyS0"}, ""},
        {" 2 , 2,1-3", {"2", "1", "3"}, ""},  // each port once, in the order first given
        {"all", all, ""},
        {"3,all", {"3", "/dev/ttyUSB0", "/dev/ttyUSB1"}, ""},
        // A device path with a dash is a path, not a range.
        {"/dev/serial/by-id/usb-FTDI-if00,4", {"/dev/serial/by-id/usb-FTDI-if00", "4"}, ""},
        {"1,,2", {}, "--port 1,,2: an empty item"},
        {"8-5", {}, "--port 8-5: a range goes from low to high"},
        // Windows numbers adapters as it likes: ranges of COM names past the twelve.
        {"COM15-COM18", {"COM15", "COM16", "COM17", "COM18"}, ""},
        {"com255-256,2", {"COM255", "COM256", "2"}, ""},
        {"11-13", {"11", "12", "13"}, ""},
        {"1-257", {}, "--port 1-257: a range goes from low to high within 1..256"},
        {"COM18-COM15", {}, "--port COM18-COM15: a range goes from low to high"},
        {"1-99999999999", {}, "--port 1-99999999999: a range goes from low to high"},
        {"0-2", {}, "--port 0-2: a range"},
        // Device servers, and a malformed address in a list.
        {"tcp://10.0.0.5:4001,rfc2217://[::1]:4002,2",
         {"tcp://10.0.0.5:4001", "rfc2217://[::1]:4002", "2"},
         ""},
        {"tcp://10.0.0.5:4001,tcp://10.0.0.5", {}, "--port tcp://10.0.0.5: no port after the host"},
        {"1,ftp://host:21", {}, "--port ftp://host:21: unknown scheme \"ftp\""},
    };
    for (const PortListCase& c : cases) {
        const cli::PortListExpansion got = cli::ExpandPortList(QString::fromUtf8(c.text), all);
        if (*c.error == '\0') {
            EXPECT_TRUE(got.error.isEmpty()) << c.text << ": " << got.error.toStdString();
            EXPECT_EQ(got.ports, c.ports) << c.text;
        } else {
            // Only the start is compared, so the rest of the wording may change. The prefix also
            // fixes what is quoted: an empty item shows the whole list, a bad address shows just
            // itself.
            EXPECT_TRUE(got.error.startsWith(QString::fromUtf8(c.error)))
                << c.text << ": " << got.error.toStdString();
        }
    }
    // With no ports present, "all" is an error, not an empty list.
    EXPECT_TRUE(cli::ExpandPortList("all", {}).error.contains("no serial ports"));
}

// A bare number gains COM, a device path keeps its last part, and an address loses its scheme and
// brackets. Colons turn into dashes, since Windows allows none in file names: "[fe80::1]:2217"
// gives "fe80--1-2217", the double dash coming from the double colon.
TEST(PortList, LabelsNameThePortForFiles) {
    EXPECT_EQ(cli::PortLabel("3"), "COM3");
    EXPECT_EQ(cli::PortLabel("com12"), "COM12");
    EXPECT_EQ(cli::PortLabel("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(cli::PortLabel("\\\\.\\COM15"), "COM15");
    EXPECT_EQ(cli::PortLabel("tcp://10.0.0.5:4001"), "10.0.0.5-4001");
    EXPECT_EQ(cli::PortLabel("rfc2217://[fe80::1]:2217"), "fe80--1-2217");
}

TEST(FleetRun, ReadsTheProgramsOptionsFromItsOwnTable) {
    // One dash or two, as the program per port reads them.
    for (const char* option : {"--by-position", "-by-position"}) {
        EXPECT_TRUE(cli::OptionIsSet({"write", "line.txt", option}, cli::Opt::ByPosition)) << option;
    }
    EXPECT_FALSE(cli::OptionIsSet({"write", "line.txt", "--round"}, cli::Opt::ByPosition));
    // Names are looked up without their dashes, short and long forms alike.
    for (const char* name : {"port", "o", "output", "png", "max-tests", "trace"}) {
        EXPECT_TRUE(cli::OptionTakesValue(name)) << name;
    }
    // Were a plain switch said to take a value, a parser relying on this answer would swallow the
    // next word, such as "read" in "--fast read".
    for (const char* name : {"by-position", "fast", "yes", "json", "quiet"}) {
        EXPECT_FALSE(cli::OptionTakesValue(name)) << name;
    }
}

// A single port still makes a line run once --report, --retry-failed or --with-errors is present,
// and --help overrides even a list of ports.
TEST(FleetRun, OnlyAListOrTheLineOptionsMakeALineRun) {
    const struct {
        QStringList arguments;
        bool fleet;
    } cases[] = {
        {{"--port", "1", "read"}, false},
        {{"--port", "/dev/ttyUSB0", "write", "a.txt"}, false},
        {{"read"}, false},
        {{"--port", "1,2", "read"}, true},
        {{"--port=3-4", "read"}, true},
        {{"-port", "all", "errors"}, true},
        {{"--port", "1", "read", "--report", "r.csv"}, true},
        {{"--retry-failed", "r.json", "write", "a.txt"}, true},
        {{"--port", "1", "errors", "--with-errors"}, true},
        // The value of another option is not a port list.
        {{"--trace", "1,2", "--port", "1", "read"}, false},
        {{"--port", "1,2", "--help"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::IsFleetRun(c.arguments), c.fleet) << c.arguments.join(' ').toStdString();
    }
}

// Each text must occur unbroken in the help, so a line wrap or a changed space inside one fails
// the test.
TEST(FleetRun, TheHelpTellsHowToRunSeveralPorts) {
    const QString help = cli::HelpText();
    for (const char* text :
         {"--port LIST", "--report FILE", "--with-errors", "--retry-failed REPORT", "read -o DIR",
          "veltrane-cli --port 1-8 --fast write drive.txt --report line.csv"}) {
        EXPECT_TRUE(help.contains(text)) << text;
    }
}

// Holds commas but no quotes, so in CSV it needs quoting yet comes out otherwise unchanged. The
// tests compare it whole.
const QString kGoodLink = QStringLiteral(
    "requests 34, replies 33, retries 1, time-outs 1, late 0, doubled 0, unplaced 0, fences 0, "
    "CRC 0, length 0, echo 0, other 0; round trip 5.1 / 5.3 / 6.0 ms (min / median / max)");

// One success and two different failures, with the port spelled three ways. The order matters: the
// tests pick rows by index and expect the failed ports in this sequence. Only the first record has
// a command.
std::vector<cli::DriveRecord> sampleDrives() {
    cli::DriveRecord good;
    good.port = "1";
    good.device = "/dev/ttyUSB0";
    // The quotes keep the file name one word when the command is split again.
    good.command = "write \"my drive.txt\"";
    good.exitCode = cli::kExitOk;
    good.values = {{"Proportional Gain", "1000"}, {"Integral Gain", "200"}};
    good.errorsAsked = true;
    good.errorRecords = {"Record 0: 0x0001 Over Current", "Record 1: 0x0000 none"};
    good.link = kGoodLink;
    cli::DriveRecord silent;
    silent.port = "/dev/ttyUSB1";
    silent.exitCode = cli::kExitSilent;
    silent.message = "writing register 0 (Proportional Gain): the drive did not answer";
    cli::DriveRecord crc;
    crc.port = "COM3";
    crc.exitCode = cli::kExitCheckFailed;
    // Commas, quotes and a line break survive the CSV quoting.
    crc.message = "replies failed, \"CRC failed!\"\nagain";
    return {good, silent, crc};
}

TEST(FleetReport, CsvGivesBackTheFailedPortsAndTheCommand) {
    const QByteArray csv = cli::ReportCsv(sampleDrives());
    const QString text = QString::fromUtf8(csv);
    EXPECT_TRUE(
        text.startsWith("port,device,command,start,end,result,exit_code,message,values,"
                        "output,error_records,link\r\n"));
    // The link's figures last in each row, empty for a drive whose port never opened.
    const QStringList rows = text.split("\r\n");
    // Rows are split at CR LF, so the bare line feed inside the third record's message adds no
    // row. Index 0 is the header.
    EXPECT_TRUE(rows.at(1).endsWith(",\"" + kGoodLink + "\"")) << rows.at(1).toStdString();
    // The four empty fields are values, output, error_records and link, still quoted.
    EXPECT_TRUE(
        rows.at(2).endsWith("\"silent\",\"4\",\"writing register 0 (Proportional "
                            "Gain): the drive did not answer\",\"\",\"\",\"\",\"\""))
        << rows.at(2).toStdString();
    EXPECT_TRUE(text.contains("\"Proportional Gain=1000;Integral Gain=200\""));
    EXPECT_TRUE(text.contains("\"Record 0: 0x0001 Over Current;Record 1: 0x0000 none\""));
    EXPECT_TRUE(text.contains("\"silent\",\"4\""));
    // The flag selects the format: false reads CSV, true reads JSON.
    const cli::ReadReport back = cli::ReadFleetReport(csv, false);
    EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.failedPorts, (QStringList{"/dev/ttyUSB1", "COM3"}));
    // The command's quotes must survive CSV quoting first and word splitting second, giving two
    // words, not three.
    EXPECT_EQ(back.arguments, (QStringList{"write", "my drive.txt"}));
}

TEST(FleetReport, JsonGivesBackTheFailedPortsAndTheArguments) {
    const QStringList arguments{"--fast", "write", "my \"best\" drive.txt"};
    const QByteArray json = cli::ReportJson(sampleDrives(), arguments, cli::kExitCheckFailed);
    const cli::ReadReport back = cli::ReadFleetReport(json, true);
    EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.failedPorts, (QStringList{"/dev/ttyUSB1", "COM3"}));
    // These come from the list handed to ReportJson, not from the records' command, which names
    // another file and lacks --fast.
    EXPECT_EQ(back.arguments, arguments);
    // The space after the colon belongs to Qt's indented JSON; compact output would not match.
    EXPECT_TRUE(json.contains("\"exit_code\": 5")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"name\": \"Proportional Gain\"")) << json.toStdString();
    const QJsonArray drives = QJsonDocument::fromJson(json).object().value("drives").toArray();
    ASSERT_EQ(drives.size(), 3);
    EXPECT_EQ(drives.at(0).toObject().value("link").toString(), kGoodLink);
    EXPECT_EQ(drives.at(1).toObject().value("link").toString(), "");
}

// Covers valid JSON with foreign content, text that is not JSON, CSV with another header, and an
// empty file.
TEST(FleetReport, AFileThatIsNoReportIsRefused) {
    EXPECT_FALSE(cli::ReadFleetReport("{\"x\": 1}", true).error.isEmpty());
    EXPECT_FALSE(cli::ReadFleetReport("not json", true).error.isEmpty());
    EXPECT_FALSE(cli::ReadFleetReport("a,b\r\n1,2\r\n", false).error.isEmpty());
    EXPECT_FALSE(cli::ReadFleetReport("", false).error.isEmpty());
}

// Each drive's run tells the line its errors in a file of its own, whatever its port is called:
// on Windows a file named after a port COM1..COM9 alone ("COM3.result") is that port.
TEST(FleetReport, EachRunLeavesItsResultInAFileOfItsOwn) {
    QTemporaryDir folder;
    // COM3, COM3-2 and COM3-errors are close on purpose: a suffix added to one label must not
    // produce another label's file.
    const QStringList labels{"COM1",       "COM3", "COM9", "COM3-2", "ttyUSB0", "192.168.1.20-4001",
                             "COM3-errors"};
    for (const QString& label : labels) {
        QFile file(cli::RunResultPath(folder.path(), label));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << label.toStdString();
        // The label goes into both the error and the link, so a result read from the wrong file
        // shows.
        file.write(cli::RunResultJson(
            {cli::kExitSilent, {label + ": the drive did not answer"}, label + " " + kGoodLink}));
    }
    // Reading starts only after every file is written; an overwritten result would otherwise go
    // unnoticed.
    for (const QString& label : labels) {
        QFile file(cli::RunResultPath(folder.path(), label));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << label.toStdString();
        const std::optional<cli::RunResult> back = cli::ReadRunResult(file.readAll());
        // Stops the test before the empty optional is dereferenced below.
        ASSERT_TRUE(back.has_value()) << label.toStdString();
        EXPECT_EQ(back->exitCode, cli::kExitSilent);
        EXPECT_EQ(back->errors, QStringList{label + ": the drive did not answer"});
        EXPECT_EQ(back->link, label + " " + kGoodLink);
    }
    // Two labels sharing a path, or a name Windows takes for a device, would leave fewer files
    // than labels.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), labels.size())
        << "one file in the folder per run, none of them a port";
}

// read -o DIR: each drive's set in a file of its own, never a port.
TEST(FleetReport, EachDrivesSetGoesToAFileOfItsOwn) {
#ifdef Q_OS_WIN
    // On Windows the suffix is added to COM12 as well as COM3; the flag picks json over txt.
    EXPECT_EQ(cli::DriveSetFileName("COM3", false), "COM3-set.txt");
    EXPECT_EQ(cli::DriveSetFileName("COM12", true), "COM12-set.json");
#else
    // Elsewhere COM3 is an ordinary file name, so the label stands alone.
    EXPECT_EQ(cli::DriveSetFileName("COM3", false), "COM3.txt");
    EXPECT_EQ(cli::DriveSetFileName("ttyUSB0", true), "ttyUSB0.json");
#endif
    QTemporaryDir folder;
    const QStringList labels{"COM1", "COM5", "COM9", "COM12", "COM3-2", "ttyUSB0"};
    for (const QString& label : labels) {
        QFile file(QDir(folder.path()).filePath(cli::DriveSetFileName(label, false)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << label.toStdString();
        // The text is 27 bytes: 25 characters up to the trailing space, then CR and LF.
        EXPECT_EQ(file.write("Proportional Gain = 1000 \r\n"), 27) << label.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), labels.size());
}

TEST(FleetReport, ArgumentsJoinAsAShellLineThatSplitsBack) {
    const QStringList arguments{"--port", "1,2", "write", "a b.txt", "say \"hi\""};
    const QString line = cli::JoinArguments(arguments);
    // The first 17 characters, up to the space after write, show that plain words stay unquoted.
    EXPECT_EQ(line.left(17), "--port 1,2 write ");
    // The quoting has to follow QProcess::splitCommand, which reads three double quotes in a row
    // as one literal quote; backslash escapes would not split back.
    EXPECT_EQ(QProcess::splitCommand(line), arguments);
}

}  // namespace
}  // namespace veltrane::testing
