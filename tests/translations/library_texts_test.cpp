// The texts the link and the parameters give the windows and the command line: each goes
// through translation (marked in the pseudo-language, its own words in Chinese), while the
// trace, parameter files and CSV they write stay English and files read the same in every
// language.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "link/frame_trace.h"
#include "link/kept_ports.h"
#include "link/language.h"
#include "link/link_failure.h"
#include "link/link_stats.h"
#include "link/network_address.h"
#include "link/port_names.h"
#include "link/port_open_failure.h"
#include "link/port_probe.h"
#include "link/rfc2217_client.h"
#include "link/translation.h"
#include "parameters/app_state.h"
#include "parameters/capture_csv.h"
#include "parameters/change_journal.h"
#include "parameters/drive_records.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/parameter_ranges.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"
#include "parameters/step_metrics.h"
#include "translations/marking.h"

namespace veltrane {
namespace {

using testing::installPseudoLanguage;
using testing::installSourceLanguage;
using testing::unmarkedPart;

// Bytes as the messages quote them ("01 03 02"), and the values they carry.
const testing::MarkingAllowance kValues{
    .texts = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("minicom"), QStringLiteral("EIO")},
    .patterns = {QRegularExpression(QStringLiteral("\\b[0-9A-F]{2}\\b")),
                 QRegularExpression(QStringLiteral("tcp://[^ ]+"))}};

// The request is a Modbus read of one register from device 1, so seven bytes are expected back:
// address, function, byte count, two of data and two of CRC. A count of 0 means "as many as
// arrived"; that size is read from f.arrived because the parameter has been moved from by then.
link::LinkFailure failure(link::FailureReason reason, link::Bytes arrived, std::size_t count = 0) {
    link::LinkFailure f;
    f.reason = reason;
    f.request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    f.expected = 7;
    f.arrived = std::move(arrived);
    f.arrivedCount = count != 0 ? count : f.arrived.size();
    f.afterUs = 30000;
    return f;
}

link::PortOpenFacts openFacts(bool exists, const QString& holder) {
    link::PortOpenFacts facts;
    facts.device = QStringLiteral("/dev/ttyUSB0");
    facts.exists = exists;
    facts.holder = holder;
    return facts;
}

// Value and echo are filled in even beside a failure, so one helper serves both probe rows: a
// failure gives the silent case, std::nullopt the answering one. The value 1000 is 0x03E8, the
// data bytes of the replies in the rows below.
link::ProbeAnswer probeAnswer(std::optional<link::LinkFailure> failed) {
    link::ProbeAnswer answer;
    answer.failure = std::move(failed);
    answer.value = 1000;
    answer.echo = link::LineEcho::Echoes;
    return answer;
}

// Pushes one entry of the factory set to 5000 so that OutOfRangeEntries has something to word.
// With nothing to report, the joined text would be empty and AreMarkedForTranslation would fail on
// it.
std::array<float, parameters::kParameterCount> outOfRangeSet() {
    std::array<float, parameters::kParameterCount> values = parameters::FactoryDefaults();
    values[parameters::entry::kMicroStep] = 5000.0F;
    return values;
}

// The text is held as a function, not as a string, because it has to be worded when a test asks
// for it, after that test has installed its language. The name labels a failing row and need not
// be unique.
struct Shown {
    const char* name;
    std::function<QString()> text;
};

// What the windows and the command line show of the link's and the parameters' texts.
std::vector<Shown> shownTexts() {
    using link::FailureReason;
    // The number and order of the rows must not depend on the language: AreChineseInChinese builds
    // the list twice and pairs the two by index.
    std::vector<Shown> rows = {
        {"port went away", [] { return link::portWentAwayText(QStringLiteral("EIO")); }},
        {"short reply",
         [] {
             // Three bytes of the expected seven: the reply breaks off after its byte count.
             return link::describeFailure(failure(FailureReason::ShortReply, {0x01, 0x03, 0x02}));
         }},
        {"surplus bytes",
         [] {
             // Eight bytes where seven are expected: a reply carrying 0x03E8, then one 0x00 too
             // many.
             return link::describeFailure(failure(
                 FailureReason::SurplusBytes, {0x01, 0x03, 0x02, 0x03, 0xE8, 0xB8, 0xFA, 0x00}));
         }},
        {"other device",
         [] {
             // The length and the function fit the request, but the reply starts with 0x02 while
             // device 0x01 was asked.
             return link::describeFailure(failure(FailureReason::WrongDeviceOrFunction,
                                                  {0x02, 0x03, 0x02, 0x03, 0xE8, 0x00, 0x00}));
         }},
        {"link figures", [] { return link::describeStats(link::LinkStats{}); }},
        {"open: no device", [] { return link::PortOpenMessage(openFacts(false, {})); }},
        {"open: held",
         [] {
             return link::PortOpenMessage(
                 openFacts(true, QStringLiteral("process 4711 (minicom)")));
         }},
        {"holders",
         [] {
             return link::HoldersText({QStringLiteral("minicom"), QStringLiteral("minicom")});
         }},
        {"probe: silent",
         [] { return link::ProbeAnswerText(probeAnswer(failure(FailureReason::TimedOut, {}))); }},
        {"probe: answers", [] { return link::ProbeAnswerText(probeAnswer(std::nullopt)); }},
        {"kept port without a name", [] { return link::keptPortProblem({}, {}); }},
        {"no kept port", [] { return link::noKeptPortReason(1002); }},
        {"kept port title", [] { return link::portTitle(1001, {}); }},
        {"network address",
         [] {
             QString why;
             link::parseNetworkAddress(QStringLiteral("ftp://host:1"), &why);
             return why.section(QStringLiteral(": "), 1);
         }},
        {"port argument",
         [] {
             QString why;
             link::resolvePortArgument(QString(), &why);
             return why;
         }},
        {"download refused",
         [] { return parameters::DownloadRefusedUnknown({parameters::ParameterCaption(4)}); }},
        {"out of range", [] { return parameters::OutOfRangeEntries(outOfRangeSet()).join(' '); }},
        {"error record", [] { return parameters::DescribeErrorRecord(0, 0x0009); }},
        {"no fault", [] { return parameters::DescribeErrorRecord(1, 0); }},
        {"count in words", [] { return parameters::ParameterCountWords(); }},
        {"not on the drive", [] { return parameters::notOnDriveText(2); }},
        {"not in EEPROM", [] { return parameters::notInEepromText(1); }},
        {"step metrics", [] { return parameters::metricsSummary({}); }},
        {"set file: not a name",
         [] { return parameters::ReadParameterSetFile("Foo = 1\n", {}).error; }},
        {"set file: missing",
         [] { return parameters::ReadParameterSetFile("Proportional Gain = 1000\n", {}).error; }},
        {"set file: empty", [] { return parameters::ReadParameterSetFile({}, {}).error; }},
        {"parameter file: short",
         [] { return parameters::ParseParameterFile("Proportional Gain = 1000\r\n").error; }},
    };
    for (const link::FailureReasonRow& row : link::kFailureReasons) {
        // A reason without words of its own, null or empty, gets no row. The null test has to come
        // first, since the second one dereferences the pointer.
        if (row.said == nullptr || *row.said == '\0') continue;
        rows.push_back({"failure reason", [reason = row.reason] {
                            return link::describeFailure(failure(reason, {0x01, 0x03, 0x00}));
                        }});
    }
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        // The index is captured by value because the function runs long after the loop variable is
        // gone.
        rows.push_back({"parameter caption", [i] { return parameters::ParameterCaption(i); }});
    }
    for (const parameters::CommandRegister& command : parameters::kCommandRegisters) {
        rows.push_back(
            {"command register", [r = command.reg] { return parameters::RegisterName(r); }});
    }
    for (const parameters::FaultKind& kind : parameters::kFaultKinds) {
        // The design names two kinds in Chinese in every language.
        if (kind.name.front() & 0x80) continue;
        // The loop variable is itself a reference, so this capture refers to the entry in
        // kFaultKinds and stays valid after the loop. The names skipped above begin with a byte of
        // 0x80 or more, as Chinese does in UTF-8; being the same in both languages, they would
        // fail AreChineseInChinese.
        rows.push_back({"fault kind", [&kind] { return parameters::FaultName(kind); }});
    }
    return rows;
}

class LibraryTexts : public ::testing::Test {
protected:
    // The installed language outlasts a test, so it is put back after each one, even a failed one.
    // AreChineseInChinese collects its English texts without installing a language first and
    // relies on this.
    void TearDown() override { installSourceLanguage(); }
};

TEST_F(LibraryTexts, AreMarkedForTranslation) {
    installPseudoLanguage();
    for (const Shown& row : shownTexts()) {
        const QString text = row.text();
        EXPECT_FALSE(text.isEmpty()) << row.name;
        // Comparing with an empty string, instead of testing isEmpty(), makes a failure print the
        // words left unmarked. kValues is needed because quoted bytes such as "E8" contain
        // letters.
        EXPECT_EQ(unmarkedPart(text, kValues), QString()) << row.name << ": " << text.toStdString();
    }
}

TEST_F(LibraryTexts, AreChineseInChinese) {
    std::vector<QString> english;
    // The English has to be worded before the switch, as the functions answer in whatever language
    // is installed when they are called.
    for (const Shown& row : shownTexts()) english.push_back(row.text());
    link::installLanguage(QStringLiteral("zh_CN"));
    const std::vector<Shown> rows = shownTexts();
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString text = rows[i].text();
        // The two checks catch different slips: a text the switch left as it was, and one that
        // changed but holds no Chinese. A single Han character is enough, so names such as
        // "minicom" may stay inside.
        EXPECT_NE(text, english[i]) << rows[i].name;
        EXPECT_TRUE(text.contains(han)) << rows[i].name << ": " << text.toStdString();
    }
}

TEST_F(LibraryTexts, SomeChineseAsTheUsersGuideSaysIt) {
    link::installLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(parameters::ParameterCaption(parameters::entry::kProportionalGain),
              QStringLiteral("比例增益"));
    EXPECT_EQ(parameters::ParameterCaption(parameters::entry::kIntegralGain),
              QStringLiteral("积分增益"));
    // 0x0009 has bits 0 and 3 set, so the record names two faults, joined by a comma.
    EXPECT_EQ(parameters::DescribeErrorRecord(0, 0x0009),
              QStringLiteral("记录 0：0x0009 过流, 相位错误"));
    EXPECT_EQ(parameters::ParameterCountWords(), QStringLiteral("十六"));
    EXPECT_EQ(
        link::describeFailure(failure(link::FailureReason::OwnEchoOnly, {})),
        QStringLiteral("只收到我们自己的请求；线路会回送我们的请求：这是两线制 RS-485 转换器"));
    // The parameters' names in files stay English.
    EXPECT_EQ(parameters::ParameterName(parameters::entry::kProportionalGain),
              QStringLiteral("Proportional Gain"));
}

TEST_F(LibraryTexts, TheTraceStaysEnglish) {
    // Each call makes a fresh trace and replays the same three events at the same times, so two
    // runs can differ by the language alone. The lines are declared before the trace because its
    // callback refers to them.
    const auto traced = [] {
        std::vector<std::string> lines;
        link::FrameTrace trace([&lines](const std::string& line) { lines.push_back(line); });
        trace.request(1000, {0x01, 0x03});
        trace.figures(2000, link::LinkStats{});
        trace.noReply(3000, link::checkFailureReason(link::FailureReason::CrcFailed, {}, 0));
        return lines;
    };
    const std::vector<std::string> english = traced();
    link::installLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(traced(), english);
    // Index 1 is the figures line only as long as the request before it writes exactly one line.
    // Equality alone would also hold for two runs in the same wrong language; this pins the
    // English words.
    EXPECT_NE(english.at(1).find("link: requests 0, replies 0"), std::string::npos)
        << english.at(1);
}

TEST_F(LibraryTexts, FilesAreWrittenAndReadTheSameInEveryLanguage) {
    // What is built from here to the language switch is the English reference for the comparisons
    // after it.
    parameters::AppState state;
    parameters::BuildParameterNames(state);
    const std::array<float, parameters::kParameterCount> values = parameters::FactoryDefaults();
    const QByteArray file = parameters::FormatParameterFile(state.ParameterNames, values);
    const std::array<float, 3> amperes{0.0F, 0.5F, 1.0F};
    // Computed once and given to both captureCsv calls, so a difference between the two CSV texts
    // can come only from writing them.
    const parameters::StepMetrics metrics = parameters::computeStepMetrics(amperes, 1.0F);
    const QString csv = parameters::captureCsv({1000.0F, 200.0F, 1.0F}, amperes, metrics);
    // Names just two parameters, so reading it has to fail and yield the error text examined at
    // the end.
    const QByteArray named = "Proportional Gain = 900\nIntegral Gain = 100\n";

    link::installLanguage(QStringLiteral("zh_CN"));
    // A second state gets its names built under Chinese; reusing the first would only compare the
    // English names with themselves.
    parameters::AppState chinese;
    parameters::BuildParameterNames(chinese);
    EXPECT_EQ(parameters::FormatParameterFile(chinese.ParameterNames, values), file);
    EXPECT_EQ(parameters::captureCsv({1000.0F, 200.0F, 1.0F}, amperes, metrics), csv);

    const parameters::ParameterFileContents read = parameters::ParseParameterFile(file);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    // The floats are compared exactly, so the digits written to the file must give back the very
    // same values.
    EXPECT_EQ(read.values, values);
    EXPECT_EQ(read.names, state.ParameterNames);
    // A set file names its parameters in English whatever the language; the Chinese names are
    // for the eyes only.
    EXPECT_EQ(parameters::ParameterIndexOf(QStringLiteral("Proportional Gain")),
              parameters::entry::kProportionalGain);
    EXPECT_EQ(parameters::ParameterIndexOf(QStringLiteral("比例增益")), std::nullopt);
    const parameters::SetFileContents set = parameters::ReadParameterSetFile(named, {});
    // The names in the file are English while the complaint is Chinese. It opens with the word for
    // "missing", so it is about absent entries, not about a name that was not recognised, and it
    // lists them by their Chinese captions.
    EXPECT_TRUE(set.error.startsWith(QStringLiteral("缺少 "))) << set.error.toStdString();
    EXPECT_TRUE(set.error.contains(QStringLiteral("用户设置电流值"))) << set.error.toStdString();
}

}  // namespace
}  // namespace veltrane
