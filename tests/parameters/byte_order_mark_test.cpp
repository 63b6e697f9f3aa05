#include <vector>

#include <gtest/gtest.h>

#include <QStringDecoder>

#include "parameters/config_file_format.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_ranges.h"
#include "parameters/parameter_set_file.h"
#include "qt_print.h"

// Notepad opens a UTF-8 file with a byte-order mark. Both parameter-file readers drop one
// there; a U+FEFF anywhere else, even a name made of nothing else, is part of a name, and a
// file written from what was read reads back to the same names.

namespace veltrane::parameters {
namespace {

const QByteArray kMark("\xEF\xBB\xBF");
const QChar kMarkChar(0xFEFF);

// The main window's file is in the local 8-bit code page. U+FEFF is text in it only where
// that code page is UTF-8 (Linux); in Windows' ANSI code pages the mark's bytes read as
// other characters, and those come back as written.
bool localCodePageIsUtf8() {
    return QString(kMarkChar).toLocal8Bit() == kMark;
}
const char* const kNotUtf8 = "the local code page is not UTF-8: U+FEFF cannot be in a name";

// lineCount lines "name= 1 " CR LF, with the names given for the first lines.
QByteArray file(int lineCount, const std::vector<QByteArray>& names) {
    QByteArray bytes;
    for (int i = 0; i < lineCount; ++i) {
        bytes += (i < static_cast<int>(names.size()) ? names[i] : QByteArray("N")) + "= 1 \r\n";
    }
    return bytes;
}

struct MarkCase {
    const char* what;
    std::vector<QByteArray> names;  // the first names as written, after any mark of the file
    bool fileMark;                  // the file starts with a mark
    QString first;                  // the first two names as read
    QString second;
};

const std::vector<MarkCase> kMarkCases{
    {"no mark", {"P", "I"}, false, QStringLiteral("P"), QStringLiteral("I")},
    {"the file's mark", {"P", "I"}, true, QStringLiteral("P"), QStringLiteral("I")},
    {"a name made of two marks",
     {"P", kMark + kMark},
     false,
     QStringLiteral("P"),
     QString(2, kMarkChar)},
    {"a mark starting a later name",
     {"P", kMark + "I"},
     true,
     QStringLiteral("P"),
     kMarkChar + QStringLiteral("I")},
    {"a mark after the file's mark",
     {kMark + "P", "I"},
     true,
     kMarkChar + QStringLiteral("P"),
     QStringLiteral("I")},
    {"a name made of the file's mark", {"", "I"}, true, QString(), QStringLiteral("I")},
};

TEST(ByteOrderMark, TheMainWindowsFileKeepsMarksInsideNames) {
    if (!localCodePageIsUtf8()) GTEST_SKIP() << kNotUtf8;
    for (const MarkCase& row : kMarkCases) {
        const QByteArray bytes =
            (row.fileMark ? kMark : QByteArray()) + file(kParameterCount, row.names);
        const ParameterFileContents read = ParseParameterFile(bytes);
        ASSERT_TRUE(read.ok()) << row.what << ": " << read.error.toStdString();
        EXPECT_EQ(read.names[0], row.first) << row.what;
        EXPECT_EQ(read.names[1], row.second) << row.what;

        const ParameterFileContents again =
            ParseParameterFile(FormatParameterFile(read.names, read.values));
        ASSERT_TRUE(again.ok()) << row.what;
        EXPECT_EQ(again.names, read.names) << row.what;
    }
}

TEST(ByteOrderMark, TheConfigurationFileKeepsMarksInsideNames) {
    for (const MarkCase& row : kMarkCases) {
        const QByteArray bytes =
            (row.fileMark ? kMark : QByteArray()) + file(kConfigRowCount, row.names);
        const ConfigFileContents read = ParseConfigFile(bytes);
        ASSERT_TRUE(read.ok()) << row.what << ": " << read.error.toStdString();
        EXPECT_EQ(read.names[0], row.first) << row.what;
        EXPECT_EQ(read.names[1], row.second) << row.what;

        const ConfigFileContents again = ParseConfigFile(FormatConfigFile(read.names, read.values));
        ASSERT_TRUE(again.ok()) << row.what;
        EXPECT_EQ(again.names, read.names) << row.what;
    }
}

TEST(ByteOrderMark, AFirstNameStartingWithAMarkIsWrittenAfterTheFilesMarkInTheMainWindowsFile) {
    if (!localCodePageIsUtf8()) GTEST_SKIP() << kNotUtf8;
    std::array<QString, kParameterCount> names;
    names.fill(QStringLiteral("N "));
    names[0] = kMarkChar + QStringLiteral("P ");
    EXPECT_TRUE(FormatParameterFile(names, {}).startsWith(kMark + kMark + "P = 0 \r\n"));
}

// On any code page: a first name read from the mark's bytes (U+FEFF in UTF-8, "ï»¿" in
// Windows-1252) is written after a mark of the file's own and reads back whole.
TEST(ByteOrderMark, AFirstNameMadeFromTheMarksBytesReadsBackInTheMainWindowsFile) {
    std::array<QString, kParameterCount> names;
    names.fill(QStringLiteral("N "));
    QStringDecoder local(QStringDecoder::System, QStringDecoder::Flag::ConvertInitialBom);
    names[0] = local.decode(kMark + "P ");
    const QByteArray written = FormatParameterFile(names, {});
    EXPECT_TRUE(written.startsWith(kMark + kMark + "P = 0 \r\n"));
    const ParameterFileContents read = ParseParameterFile(written);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names, names);
}

TEST(ByteOrderMark, AFirstNameStartingWithAMarkIsWrittenAfterTheFilesMarkInTheConfigurationFile) {
    ConfigNames configNames;
    configNames.fill(QStringLiteral("N "));
    configNames[0] = kMarkChar + QStringLiteral("P ");
    EXPECT_TRUE(FormatConfigFile(configNames, {}).startsWith(kMark + kMark + "P = 0 \r\n"));

    // Any other first name: no mark, as before.
    configNames[0] = QStringLiteral("P ");
    EXPECT_TRUE(FormatConfigFile(configNames, {}).startsWith("P = 0 \r\n"));
    configNames[1] = kMarkChar + QStringLiteral("I ");
    EXPECT_TRUE(FormatConfigFile(configNames, {}).startsWith("P = 0 \r\n" + kMark + "I = 0 \r\n"));
}

TEST(ByteOrderMark, TheFuzzersFileWithMixedLineEnds) {
    // Fifteen lines ended by CR or LF, the second name two marks.
    const QByteArray bytes =
        "=1\r" + kMark + kMark + "=1\n=1\r=1\n=1\r=1\n=1\n=2\r=1\n=1\n=1\n=1\n=2\n=1\n=2";
    const ConfigFileContents read = ParseConfigFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names[1], QString(2, kMarkChar));
    EXPECT_EQ(read.values[14], 2.0F);
    const ConfigFileContents again = ParseConfigFile(FormatConfigFile(read.names, read.values));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.names, read.names);
    EXPECT_EQ(again.values, read.values);
}

// The command line's strict reader takes the windows' own file as Notepad saves it.
TEST(ByteOrderMark, TheStrictReaderTakesAFileThatStartsWithAMark) {
    std::array<QString, kParameterCount> names;
    std::array<float, kParameterCount> values{};
    for (int i = 0; i < kParameterCount; ++i) {
        names[i] = ParameterName(i) + QLatin1Char(' ');
        values[i] = static_cast<float>(RangeOf(i).low);
    }
    const QByteArray written = FormatParameterFile(names, values);
    for (const QByteArray& bytes : {written, kMark + written}) {
        const SetFileContents read = ReadParameterSetFile(bytes, {});
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.values, values);
    }
}

}  // namespace
}  // namespace veltrane::parameters
