/*
 * Pins down the text form of a parameter set, byte for byte when written and by rule when read.
 * The default names and kSampleValues go through FormatParameterFile to make a good file; tests
 * compare its bytes, or change a line and hand the result to ParseParameterFile, then check names,
 * values or the error text. Single numbers are tested apart through FormatParameterValue and
 * ParseParameterNumber. Entries go by position, so array index k is line k + 1 of the file. The
 * default locale is process-wide state, which one test changes and puts back.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <QLocale>
#include <QStringList>

#include "parameters/app_state.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/register_map.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

// The names are built in a temporary AppState and returned by value, so a test can change its copy
// without touching another's.
std::array<QString, kParameterCount> defaultNames() {
    AppState state;
    BuildParameterNames(state);
    return state.ParameterNames;
}

// A set as a drive might hold it, with every kind of number the file carries.
const std::array<float, kParameterCount> kSampleValues{
    1000.0F, 200.0F, 0.98F, 16.0F,   3500.0F, 1608.0F, 0.0F,     1.0F,
    128.0F,  256.0F, 50.0F, 2000.0F, 1.0F,    6000.0F, 65535.0F, 0.0F};

QByteArray sampleFile() {
    return FormatParameterFile(defaultNames(), kSampleValues);
}

// The sample file with line lineNumber (1-based) replaced; an empty replacement keeps the
// line ending, nullopt drops the line.
QByteArray withLine(int lineNumber, std::optional<QByteArray> replacement) {
    // Splitting at LF leaves the CR at the end of each piece, and one empty piece after the final
    // LF.
    QList<QByteArray> lines = sampleFile().split('\n');
    lines.removeLast();  // after the last LF
    if (replacement) {
        // The replaced piece had its own CR, so the new one must bring one too; an empty
        // replacement becomes a line of just CR LF.
        lines[lineNumber - 1] = *replacement + '\r';
    } else {
        lines.removeAt(lineNumber - 1);
    }
    // join puts an LF between the pieces but none after the last, so the final one is added here.
    return lines.join('\n') + '\n';
}

TEST(ParameterFileFormat, WritesTheLinesExactly) {
    const QByteArray file = sampleFile();
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 17);  // sixteen lines and nothing after the last CR LF
    // The name already ends in a space, then come the equals sign, the value with its sign column,
    // one more space and CR LF.
    EXPECT_EQ(lines[0], QByteArray("Proportional Gain = 1000 \r"));
    EXPECT_EQ(lines[2], QByteArray("User Set Current Value = 0.98 \r"));
    EXPECT_EQ(lines[6], QByteArray("Amplitude2 = 0 \r"));
    EXPECT_EQ(lines[14], QByteArray("Input Pulse Mode = 65535 \r"));
    EXPECT_EQ(lines[15], QByteArray("Motor Stop Mode = 0 \r"));
    EXPECT_TRUE(lines[16].isEmpty());
    EXPECT_TRUE(file.endsWith("\r\n"));
}

TEST(ParameterFileFormat, ValueFormat) {
    // The first character is a sign column: a space, or a minus for a negative value. Negative
    // zero is written as plain 0. 1/3 shows the limit of seven significant digits, and 1234567
    // stays without an exponent.
    const std::vector<std::pair<float, QString>> table{{1000.0F, " 1000"},
                                                       {2.5F, " 2.5"},
                                                       {0.98F, " 0.98"},
                                                       {1.01F, " 1.01"},
                                                       {0.12F, " 0.12"},
                                                       {0.5F, " 0.5"},
                                                       {63.99F, " 63.99"},
                                                       {65535.0F, " 65535"},
                                                       {1234567.0F, " 1234567"},
                                                       {1.0F / 3.0F, " 0.3333333"},
                                                       {0.0F, " 0"},
                                                       {-0.0F, " 0"},
                                                       {-3.0F, "-3"},
                                                       {-0.25F, "-0.25"}};
    for (const auto& [value, text] : table) EXPECT_EQ(FormatParameterValue(value), text) << value;
}

TEST(ParameterFileFormat, WritesAPeriodUnderACommaLocale) {
    // A default-constructed QLocale is a copy of the current default, kept so that it can be
    // restored.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString written = FormatParameterValue(2.5F);
    const ParameterFileContents read = ParseParameterFile(sampleFile());
    // The default goes back before the first check: a failing ASSERT returns from the test at once
    // and would leave the German locale set for the tests that run after it.
    QLocale::setDefault(previous);
    EXPECT_EQ(written, QStringLiteral(" 2.5"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.values, kSampleValues);
}

TEST(ParameterFileFormat, RoundTrip) {
    std::array<QString, kParameterCount> names = defaultNames();
    // Leading spaces and a trailing tab must come back too, so neither the writer nor the reader
    // may trim a name.
    names[3] = QStringLiteral("  Renamed micro step\t");
    const ParameterFileContents read =
        ParseParameterFile(FormatParameterFile(names, kSampleValues));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names, names);
    EXPECT_EQ(read.values, kSampleValues);
}

TEST(ParameterFileFormat, EveryCurrentReadFromADriveSurvivesTheRoundTrip) {
    // Every current read from a drive comes back from a file as the same Single, up to
    // 65530 (63.99 A). From 65531 on the read rounds to 64 A, which is 65536 and cannot be
    // sent back, so such a file is refused.
    for (int counts = 0; counts <= 65530; ++counts) {
        const float amperes = StoredValueFromRegister(2, static_cast<std::uint16_t>(counts));
        const QByteArray written = FormatParameterValue(amperes).toLatin1();
        const std::optional<ParsedNumber> read = ParseParameterNumber(written);
        // An ASSERT stops at the first bad count, so a broken rule does not print up to 65531
        // failures.
        ASSERT_TRUE(read) << counts;
        ASSERT_EQ(read->value, amperes) << counts << ": " << written.toStdString();
    }
    std::array<float, kParameterCount> values{};
    // Index 2 is the current, stored in amperes with two decimals: 65530 / 1024 is 63.994 and
    // becomes 63.99, while 65531 / 1024 is 63.995 and becomes 64. Sending 64 back would need 64 x
    // 1024 = 65536, one more than a register holds.
    values[2] = StoredValueFromRegister(2, 65530);
    EXPECT_TRUE(ParseParameterFile(FormatParameterFile(defaultNames(), values)).ok());
    values[2] = StoredValueFromRegister(2, 65531);
    EXPECT_EQ(values[2], 64.0F);
    EXPECT_FALSE(ParseParameterFile(FormatParameterFile(defaultNames(), values)).ok());
}

struct NumberCase {
    const char* text;
    std::optional<float> value;  // nullopt: not a number
};

TEST(ParameterFileFormat, NumberTable) {
    // Spaces and tabs around the number are dropped, and either a period or a comma is the decimal
    // sign, but just one of them: "2,5" is 2.5, while "1,000.5" is refused instead of being read
    // with a thousands separator. An exponent needs digits before and after its letter. A value
    // too small for a Single, such as 1e-60, is 0 and not out of range.
    const std::vector<NumberCase> table{{"1000", 1000.0F},
                                        {" 2.5 ", 2.5F},
                                        {"2,5", 2.5F},
                                        {"0,98", 0.98F},
                                        {".5", 0.5F},
                                        {",5", 0.5F},
                                        {"5.", 5.0F},
                                        {"-3", -3.0F},
                                        {"+7", 7.0F},
                                        {"1e3", 1000.0F},
                                        {"2.5E-1", 0.25F},
                                        {"\t12\t", 12.0F},
                                        {"007", 7.0F},
                                        {"1e-60", 0.0F},
                                        {"", std::nullopt},
                                        {"   ", std::nullopt},
                                        {"abc", std::nullopt},
                                        {"1.2.3", std::nullopt},
                                        {"1,000.5", std::nullopt},
                                        {"12abc", std::nullopt},
                                        {"1 2", std::nullopt},
                                        {"e5", std::nullopt},
                                        {"1e", std::nullopt},
                                        {"-", std::nullopt},
                                        {".", std::nullopt},
                                        {"nan", std::nullopt},
                                        {"inf", std::nullopt},
                                        {"0x10", std::nullopt},
                                        {"--1", std::nullopt}};
    for (const NumberCase& row : table) {
        const std::optional<ParsedNumber> parsed = ParseParameterNumber(QByteArrayView(row.text));
        if (!row.value) {
            EXPECT_FALSE(parsed) << '"' << row.text << '"';
            // A refused text has no value to compare, and dereferencing the empty optionals below
            // would be undefined.
            continue;
        }
        ASSERT_TRUE(parsed) << '"' << row.text << '"';
        EXPECT_FALSE(parsed->outOfRange) << row.text;
        EXPECT_EQ(parsed->value, *row.value) << row.text;
    }
    // 1e39 is above the largest Single, about 3.4e38. It still parses as a number and carries a
    // flag, which lets the file reader say that it cannot be sent instead of that it is not a
    // number.
    const std::optional<ParsedNumber> huge = ParseParameterNumber("1e39");
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->outOfRange);
}

// Whether a number's text is a whole number exactly, as written: a Single cannot tell
// 1001.00001 from 1001, nor 16777217 from 16777216, but the digits can.
TEST(ParameterFileFormat, AWholeNumberIsToldByItsText) {
    // The exponent moves the decimal point before the digits are judged: 10010e-1 is 1001 and
    // whole, 10011e-1 is 1001.1 and not. Zeros after the point do not count against a number. The
    // exponents of 1e1000000000000 and 1e-99999999999 do not fit 32 bits, so the answer must not
    // depend on storing them in an int.
    const struct {
        const char* text;
        bool whole;
    } table[] = {{"1001", true},
                 {"1001.0", true},
                 {"1001,000", true},
                 {"1001.", true},
                 {"1.001e3", true},
                 {"10010e-1", true},
                 {"0.5e1", true},
                 {"-0", true},
                 {"-7", true},
                 {"16777217", true},
                 {"1e1000000000000", true},
                 {"1001.00001", false},
                 {"1001,00001", false},
                 {"1.0015e3", false},
                 {"10011e-1", false},
                 {".5", false},
                 {"1e-1", false},
                 {"1e-99999999999", false},
                 {"1000.000000000000000000000000000001", false}};
    for (const auto& row : table) {
        const std::optional<ParsedNumber> parsed = ParseParameterNumber(QByteArrayView(row.text));
        ASSERT_TRUE(parsed) << row.text;
        EXPECT_EQ(parsed->whole, row.whole) << row.text;
    }
}

// The windows' "Open" keeps the design's rule: the value is its Single, fraction or not.
TEST(ParameterFileFormat, TheWindowsReaderTakesAFractionAsItsSingle) {
    QByteArray file = sampleFile();
    // replace changes nothing when its text is not found, so this check makes sure that the line
    // to be changed is really there.
    ASSERT_TRUE(file.startsWith("Proportional Gain = 1000 \r\n"));
    file.replace("Proportional Gain = 1000 \r\n", "Proportional Gain = 1001.00001 \r\n");
    const ParameterFileContents contents = ParseParameterFile(file);
    ASSERT_TRUE(contents.ok()) << contents.error.toStdString();
    // Singles near 1001 lie about 0.00006 apart, so the extra 0.00001 is lost in the value.
    // valueTexts and wholeTexts keep what the value cannot show.
    EXPECT_EQ(contents.values[0], 1001.0F);
    EXPECT_EQ(contents.valueTexts[0], "1001.00001");
    EXPECT_FALSE(contents.wholeTexts[0]);
}

// A text a message quotes is whole up to 40 characters, otherwise its start and its length.
TEST(ParameterFileFormat, AQuotedTextIsCutWithItsLength) {
    // Forty characters is the last length quoted in full. In a cut text the number in brackets is
    // the length of the whole text, not of the part left out.
    const QString forty(40, QLatin1Char('7'));
    EXPECT_EQ(QuotedText(forty), forty);
    EXPECT_EQ(QuotedText(QString(100000, QLatin1Char('1'))),
              QString(40, QLatin1Char('1')) + QStringLiteral("\u2026 (100000 characters)"));
    EXPECT_EQ(QuotedText(QString()), QString());
}

TEST(ParameterFileFormat, ReadsFilesOfTheOldWriters) {
    // Written under a decimal-comma locale, with LF or CR line ends, no final line end,
    // and lines after the sixteenth.
    QByteArray comma = sampleFile();
    comma.replace("0.98", "0,98");
    QByteArray lf = sampleFile();
    lf.replace("\r\n", "\n");
    QByteArray cr = sampleFile();
    cr.replace("\r\n", "\r");
    QByteArray unterminated = sampleFile();
    // Removes the CR LF of the sixteenth line, which must then end at the end of the file.
    unterminated.chop(2);
    // Neither added line has an equals sign, which would be an error within the first sixteen;
    // after them the lines are not judged.
    const QByteArray extra = sampleFile() + "Seventeenth line without equals\r\nabc\r\n";
    for (const QByteArray& file : {comma, lf, cr, unterminated, extra}) {
        const ParameterFileContents read = ParseParameterFile(file);
        ASSERT_TRUE(read.ok()) << read.error.toStdString() << "\n" << file.toStdString();
        EXPECT_EQ(read.values, kSampleValues);
        EXPECT_EQ(read.names, defaultNames());
    }
}

// The piece before the first equals sign is the name, with its spaces, and the next piece is the
// value. Here "99" is dropped, and the unknown name is no error because the position decides which
// entry it is.
TEST(ParameterFileFormat, LinesAreTakenByPositionAndSplitAtEveryEquals) {
    const ParameterFileContents read =
        ParseParameterFile(withLine(1, QByteArray("  Something else = 12 = 99")));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names[0], QStringLiteral("  Something else "));
    EXPECT_EQ(read.values[0], 12.0F);
}

// The reader accepts an empty name, although FirstBadEntry below reports a blank one; the two
// checks are separate.
TEST(ParameterFileFormat, AnEmptyNameLoads) {
    const ParameterFileContents read = ParseParameterFile(withLine(7, QByteArray("= 5 ")));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.names[6].isEmpty());
    EXPECT_EQ(read.values[6], 5.0F);
}

// Every byte of a name is kept, NUL bytes at its end included (Qt's own conversion on
// Windows drops a trailing one), and a name written reads back the same.
TEST(ParameterFileFormat, ANameEndingInNulBytesReadsBackWhole) {
    // The length is given because a QByteArray made from a plain C string would stop at the first
    // NUL. The 15 bytes are ten for "Amplitude1", two NULs and "= 5".
    const ParameterFileContents read =
        ParseParameterFile(withLine(7, QByteArray("Amplitude1\0\0= 5 ", 15)));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.names[6], QStringLiteral("Amplitude1") + QChar(0) + QChar(0));
    const ParameterFileContents again =
        ParseParameterFile(FormatParameterFile(read.names, read.values));
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.names, read.names);
}

// One broken file with the exact message expected for it; the first field labels the row when a
// check fails.
struct MalformedCase {
    const char* what;
    QByteArray file;
    QString error;
};

TEST(ParameterFileFormat, MalformedFilesSayWhichLine) {
    QByteArray tenLines;
    // Each piece still has its CR, so adding the LF restores the original line end.
    for (const QByteArray& line : sampleFile().split('\n').mid(0, 10)) tenLines += line + '\n';
    const std::vector<MalformedCase> table{
        {"empty file", QByteArray(), "Line 1: missing; the file is empty."},
        {"ten lines", tenLines,
         "Line 11: missing; the file has only 10 lines and a parameter file has 16."},
        {"fifteen lines", withLine(16, std::nullopt),
         "Line 16: missing; the file has only 15 lines and a parameter file has 16."},
        {"no equals", withLine(5, QByteArray("Amplitude1 3500")),
         "Line 5: there is no \"=\" between the name and the value."},
        {"blank line", withLine(7, QByteArray()),
         "Line 7: there is no \"=\" between the name and the value."},
        {"not a number", withLine(5, QByteArray("Amplitude1 = abc ")),
         "Line 5: \"abc\" is not a number."},
        {"number and text", withLine(9, QByteArray("Amplitude3 = 12 A")),
         "Line 9: \"12 A\" is not a number."},
        {"no value", withLine(4, QByteArray("User Set Micro Step = ")),
         "Line 4: there is no value after \"=\"."},
        {"current too large", withLine(3, QByteArray("User Set Current Value = 70 ")),
         "Line 3: 70 cannot be sent to the drive: register 31 takes 0 to 65535, and 70 x 1024 "
         "is 71680."},
        {"raw too large", withLine(1, QByteArray("Proportional Gain = 65536 ")),
         "Line 1: 65536 cannot be sent to the drive: register 0 takes 0 to 65535."},
        {"negative", withLine(16, QByteArray("Motor Stop Mode =-1 ")),
         "Line 16: -1 cannot be sent to the drive: register 33 takes 0 to 65535."},
        {"beyond Single", withLine(2, QByteArray("Integral Gain = 1e39 ")),
         "Line 2: 1e39 cannot be sent to the drive: register 1 takes 0 to 65535."},
    };
    for (const MalformedCase& row : table) {
        const ParameterFileContents read = ParseParameterFile(row.file);
        EXPECT_FALSE(read.ok()) << row.what;
        EXPECT_EQ(read.error, row.error) << row.what;
    }
}

// The result is an array index counted from 0, or nullopt when the whole set is good, unlike the
// reader's messages, which count lines from 1.
TEST(ParameterFileFormat, FirstBadEntry) {
    const std::array<QString, kParameterCount> names = defaultNames();
    EXPECT_EQ(FirstBadEntry(names, kSampleValues), std::nullopt);

    // Two entries are made bad to show that the lower index is the one returned, and that a name
    // of spaces alone counts as blank.
    std::array<QString, kParameterCount> blank = names;
    blank[4] = QStringLiteral("   ");
    blank[9] = QString();
    EXPECT_EQ(FirstBadEntry(blank, kSampleValues), 4);

    std::array<float, kParameterCount> values = kSampleValues;
    // NaN and infinity are tried separately, since a plain comparison with a limit treats them
    // differently: any ordered comparison with NaN is false.
    values[9] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FirstBadEntry(names, values), 9);
    values[9] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FirstBadEntry(names, values), 9);
    // Nothing read yet: zeros are fine.
    EXPECT_EQ(FirstBadEntry(names, {}), std::nullopt);
}

}  // namespace
}  // namespace veltrane::parameters
