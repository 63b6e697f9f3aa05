#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "parameters/windows_code_page.h"
#endif

#include "parameters/config_file_format.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/qt_print.h"
#include "ui/config_table/config_rows.h"

namespace veltrane::parameters {
namespace {

ConfigNames chineseNames() {
    ConfigNames names;
    const auto rows = ui::config_table::designedRows();
    for (int i = 0; i < kConfigRowCount; ++i) names[i] = rows[i].name;
    return names;
}

const ConfigValues kValues{1000.0F, 200.0F, 2.5F,  16.0F,   3500.0F, 1608.0F, 0.0F, 1.0F,
                           128.0F,  256.0F, 50.0F, 2000.0F, 1.0F,    6000.0F, 0.98F};

QByteArray sampleFile() {
    return FormatConfigFile(chineseNames(), kValues);
}

// The sample file with line lineNumber (1-based) replaced; nullopt drops the line.
QByteArray withLine(int lineNumber, std::optional<QByteArray> replacement) {
    QList<QByteArray> lines = sampleFile().split('\n');
    lines.removeLast();  // after the last LF
    if (replacement) {
        lines[lineNumber - 1] = *replacement + '\r';
    } else {
        lines.removeAt(lineNumber - 1);
    }
    return lines.join('\n') + '\n';
}

TEST(ConfigFileFormat, WritesFifteenUtf8LinesInTheParameterLineFormat) {
    const QByteArray bytes = sampleFile();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 16);  // fifteen lines and the empty rest after the last LF
    EXPECT_EQ(lines[0], QByteArray("\xE7\x94\xB5\xE6\xB5\x81\xE7\x8E\xAF\xE6\xAF\x94\xE4\xBE\x8B"
                                   "\xE5\xA2\x9E\xE7\x9B\x8A"
                                   "P= 1000 \r"));
    EXPECT_EQ(lines[2], QStringLiteral(u"用户设置电流值= 2.5 \r").toUtf8());
    EXPECT_EQ(lines[14], QStringLiteral(u"脉冲输入模式选择= 0.98 \r").toUtf8());
    EXPECT_TRUE(lines[15].isEmpty());
}

TEST(ConfigFileFormat, ASavedFileReadsBackToTheSameNamesAndValues) {
    const ConfigFileContents read = ParseConfigFile(sampleFile());
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names, chineseNames());
    EXPECT_EQ(read.values, kValues);
}

// GB18030 bytes of a name: through Qt (ICU) where it can, else through Windows' code page
// (or, under Wine, which lacks it, GBK: the same bytes for these names).
QByteArray gb18030Bytes(const QString& name) {
#ifdef Q_OS_WIN
    return ToCodePage(Gb18030CodePage(), name);
#else
    QStringEncoder gb18030("GB18030");
    return gb18030.encode(name);
#endif
}

TEST(ConfigFileFormat, NamesThatAreNotUtf8AreReadAsGb18030) {
    QByteArray bytes;
    const ConfigNames names = chineseNames();
    for (int i = 0; i < kConfigRowCount; ++i) {
        bytes += gb18030Bytes(names[i]) + "= " + QByteArray::number(i) + " \r\n";
    }
    // "电流" is B5 E7 C1 F7 in GB18030: really another encoding than UTF-8.
    ASSERT_TRUE(bytes.startsWith("\xB5\xE7\xC1\xF7")) << bytes.left(8).toHex(' ').toStdString();

    const ConfigFileContents read = ParseConfigFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names, names);
    EXPECT_EQ(read.values[14], 14.0F);
}

TEST(ConfigFileFormat, AUtf8MarkBeforeTheFirstNameIsNotPartOfIt) {
    const ConfigFileContents read = ParseConfigFile("\xEF\xBB\xBF" + sampleFile());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.names[0], QStringLiteral(u"电流环比例增益P"));
}

TEST(ConfigFileFormat, AParameterFileOfTheMainWindowGivesItsFirstFifteenLines) {
    AppState state;
    BuildParameterNames(state);
    std::array<float, kParameterCount> values{};
    for (int i = 0; i < kParameterCount; ++i) values[i] = static_cast<float>(i * 10);
    values[2] = 2.5F;

    const ConfigFileContents read =
        ParseConfigFile(FormatParameterFile(state.ParameterNames, values));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names[0], QStringLiteral("Proportional Gain "));  // trailing blank kept
    EXPECT_EQ(read.names[14], QStringLiteral("Input Pulse Mode "));
    EXPECT_EQ(read.values[2], 2.5F);
    EXPECT_EQ(read.values[14], 140.0F);
}

TEST(ConfigFileFormat, NamesAndValuesAreTakenAsWritten) {
    // Split at every "=": the value runs to the second one; blanks around the name stay.
    const ConfigFileContents read = ParseConfigFile(withLine(4, QByteArray("  Steps =16= 99")));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.names[3], QStringLiteral("  Steps "));
    EXPECT_EQ(read.values[3], 16.0F);
    // A value that does not fit its register is still a number here; sending it is refused.
    const ConfigFileContents large = ParseConfigFile(withLine(1, QByteArray("P = 70000 ")));
    ASSERT_TRUE(large.ok());
    EXPECT_EQ(large.values[0], 70000.0F);
}

TEST(ConfigFileFormat, ABadFileSaysWhichLine) {
    QByteArray tenLines;
    for (const QByteArray& line : sampleFile().split('\n').mid(0, 10)) tenLines += line + '\n';
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), "Line 1: missing; the file is empty."},
        {"ten lines", tenLines,
         "Line 11: missing; the file has only 10 lines and a parameter file has 15."},
        {"no equals", withLine(5, QByteArray("Amplitude1 3500")),
         "Line 5: there is no \"=\" between the name and the value."},
        {"not a number", withLine(7, QByteArray("Amplitude2 = abc ")),
         "Line 7: \"abc\" is not a number."},
        {"no value", withLine(15, QByteArray("Mode = ")),
         "Line 15: there is no value after \"=\"."},
        {"beyond Single", withLine(2, QByteArray("I = 1e39 ")),
         "Line 2: 1e39 is too large a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseConfigFile(c.bytes).error, QString::fromUtf8(c.error));
    }
}

}  // namespace
}  // namespace veltrane::parameters
