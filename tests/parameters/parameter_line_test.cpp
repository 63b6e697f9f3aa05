// One "name = value" line read by both readers of parameter files: the windows' reader (lines
// by position, names as written) and the command line's strict reader (lines by name). Both
// split the line at its first "=" through SplitNameValue and keep their own rules after it.

#include <gtest/gtest.h>

#include "parameters/config_file_format.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

// The factory set as a file, with the first line (Proportional Gain) replaced by line.
QByteArray fileWithFirstLine(const QByteArray& line) {
    QByteArray bytes = line + "\r\n";
    for (int i = 1; i < kParameterCount; ++i) {
        bytes +=
            FormatParameterLine(ParameterNameAsHeld(i), kStoredParameters[i].factory).toLatin1();
    }
    return bytes;
}

// "name|value" as the windows take the line, or the error.
QString windowsVerdict(const QByteArray& line) {
    const ParameterFileContents contents = ParseParameterFile(fileWithFirstLine(line));
    if (!contents.ok()) return contents.error;
    return contents.names[0] + QLatin1Char('|') +
           FormatParameterValue(contents.values[0]).trimmed();
}

// The value the command line takes, or the error.
QString strictVerdict(const QByteArray& line) {
    const SetFileContents contents = ReadParameterSetFile(fileWithFirstLine(line), {});
    if (!contents.ok()) return contents.error;
    return FormatParameterValue(contents.values[0]).trimmed();
}

const QString kNotAName = QStringLiteral(
    "Line 1: \"%1\" is not a parameter name (the names are those the windows write, such as "
    "\"Proportional Gain\"; --by-position takes the lines in order whatever they say).");

TEST(ParameterLine, EachReaderGivesItsVerdictOnTheSameLine) {
    const struct {
        QByteArray line;
        QString windows;
        QString strict;
    } cases[] = {
        // As the windows write it, and without any blanks.
        {"Proportional Gain = 1000 ", "Proportional Gain |1000", "1000"},
        {"Proportional Gain=1000", "Proportional Gain|1000", "1000"},
        // The windows keep the name exactly as written; the strict reader matches it without
        // the white space around it.
        {"\tProportional Gain\t=\t1000\t", "\tProportional Gain\t|1000", "1000"},
        {"  Proportional Gain   =   2,5e2", "  Proportional Gain   |250", "250"},
        // A second "=": the windows read up to it, the strict reader refuses the line.
        {"Proportional Gain = 1000 = 2000", "Proportional Gain |1000",
         "Line 1: more than one \"=\"."},
        {"Proportional Gain = 1000 =", "Proportional Gain |1000", "Line 1: more than one \"=\"."},
        // No "=" at all, each in its words.
        {"Proportional Gain 1000", "Line 1: there is no \"=\" between the name and the value.",
         "Line 1: \"Proportional Gain 1000\" is not a \"name = value\" line."},
        // No value, or no number: one text for both.
        {"Proportional Gain = ", "Line 1: there is no value after \"=\".",
         "Line 1: there is no value after \"=\"."},
        {"Proportional Gain = abc", "Line 1: \"abc\" is not a number.",
         "Line 1: \"abc\" is not a number."},
        // Around the value the windows drop blanks and tabs only, the strict reader any white
        // space.
        {"Proportional Gain = \v1000", "Line 1: \"\v1000\" is not a number.", "1000"},
        // Names: the windows take whatever the line says, the strict reader only the
        // parameter's own name.
        {"Gain = 1000", "Gain |1000", kNotAName.arg(QStringLiteral("Gain"))},
        {"proportional gain = 1000", "proportional gain |1000",
         kNotAName.arg(QStringLiteral("proportional gain"))},
        {"= 1000", "|1000", kNotAName.arg(QString())},
        // Values: the windows refuse only what the frame cannot carry, the strict reader
        // what the windows would not accept or the register cannot hold.
        {"Proportional Gain = 99999",
         "Line 1: 99999 cannot be sent to the drive: register 0 takes 0 to 65535.",
         "Line 1: Proportional Gain 99999 is outside 0..3000, the range the windows accept."},
        {"Proportional Gain = 1000.5", "Proportional Gain |1000.5",
         "Line 1: Proportional Gain 1000.5 cannot be held by register 0, which holds whole "
         "numbers; the nearest value it holds is 1000 (--round sends that)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(windowsVerdict(c.line), c.windows);
        EXPECT_EQ(strictVerdict(c.line), c.strict);
    }
}

TEST(ParameterLine, SplitsAtTheFirstEqualsSignAndMarksASecond) {
    const struct {
        QByteArray line;
        bool split;
        QByteArray name;
        QByteArray value;
        bool secondEquals;
    } cases[] = {
        {"a = 1 ", true, "a ", " 1 ", false}, {"a=1=2", true, "a", "1", true},
        {"=", true, "", "", false},           {"a==", true, "a", "", true},
        {"a 1", false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<NameValueSplit> split = SplitNameValue(c.line);
        ASSERT_EQ(split.has_value(), c.split);
        if (!split) continue;
        EXPECT_EQ(split->name.toByteArray(), c.name);
        EXPECT_EQ(split->value.toByteArray(), c.value);
        EXPECT_EQ(split->secondEquals, c.secondEquals);
    }
}

TEST(ParameterLine, BothFileKindsWriteTheSameLine) {
    EXPECT_EQ(FormatParameterLine(QStringLiteral("Proportional Gain "), 1000.0F),
              QStringLiteral("Proportional Gain = 1000 \r\n"));
    EXPECT_EQ(FormatParameterLine(QStringLiteral("Phase1 "), -2.5F),
              QStringLiteral("Phase1 =-2.5 \r\n"));
    // The configuration table's file is the same lines in UTF-8, fifteen of them.
    ConfigNames names;
    ConfigValues values{};
    std::array<QString, kParameterCount> allNames;
    std::array<float, kParameterCount> allValues{};
    for (int i = 0; i < kParameterCount; ++i) {
        allNames[i] = ParameterNameAsHeld(i);
        allValues[i] = kStoredParameters[i].factory;
        if (i < kConfigRowCount) {
            names[i] = allNames[i];
            values[i] = allValues[i];
        }
    }
    const QByteArray main = FormatParameterFile(allNames, allValues);
    const QByteArray config = FormatConfigFile(names, values);
    EXPECT_TRUE(main.startsWith(config));
    EXPECT_EQ(main.sliced(config.size()), QByteArray("Motor Stop Mode = 0 \r\n"));
}

}  // namespace
}  // namespace veltrane::parameters
