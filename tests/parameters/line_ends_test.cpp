// The line ends a parameter file may have, as every reader takes them: the windows' "Open"
// and the configuration table (by position) and the command line's write and diff (by name,
// and by position with --by-position). A reader never takes a file that another refuses.

#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "parameters/app_state.h"
#include "parameters/config_file_format.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/parameter_set_file.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

const std::array<float, kParameterCount> kValues{1000.0F, 200.0F, 2.5F,    16.0F,  3500.0F, 1608.0F,
                                                 0.0F,    1.0F,   128.0F,  256.0F, 50.0F,   2000.0F,
                                                 1.0F,    6000.0F, 6.0F,   0.0F};

QByteArray fileWith(const QByteArray& lineEnd) {
    AppState state;
    BuildParameterNames(state);
    QByteArray bytes = FormatParameterFile(state.ParameterNames, kValues);
    bytes.replace("\r\n", lineEnd);
    return bytes;
}

struct LineEndCase {
    const char* name;
    QByteArray lineEnd;
};
void PrintTo(const LineEndCase& row, std::ostream* out) {
    *out << row.name;
}

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, AreTakenAlikeByNameAndByPosition) {
    const QByteArray file = fileWith(GetParam().lineEnd);

    const ParameterFileContents open = ParseParameterFile(file);
    ASSERT_TRUE(open.ok()) << open.error.toStdString();
    EXPECT_EQ(open.values, kValues);
    EXPECT_EQ(open.names[0], QStringLiteral("Proportional Gain "));
    const ConfigFileContents table = ParseConfigFile(file);
    ASSERT_TRUE(table.ok()) << table.error.toStdString();
    EXPECT_EQ(table.values[14], 6.0F);

    for (const bool byPosition : {false, true}) {
        SCOPED_TRACE(byPosition ? "by position" : "by name");
        const SetFileContents set = ReadParameterSetFile(file, {byPosition, false});
        ASSERT_TRUE(set.ok()) << set.error.toStdString();
        EXPECT_EQ(set.values, kValues);
    }

    // Line numbers count the lines as an editor shows them, whatever ends them.
    QByteArray bad = file;
    bad.replace("Integral Gain = 200", "Integral Gain = abc");
    for (const bool byPosition : {false, true}) {
        SCOPED_TRACE(byPosition ? "by position" : "by name");
        EXPECT_EQ(ReadParameterSetFile(bad, {byPosition, false}).error,
                  QStringLiteral("Line 2: \"abc\" is not a number."));
    }
    EXPECT_EQ(ParseParameterFile(bad).error, QStringLiteral("Line 2: \"abc\" is not a number."));
}

INSTANTIATE_TEST_SUITE_P(Table, LineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Lf", "\n"},
                                           LineEndCase{"Cr", "\r"},
                                           // A CR LF file written once more in text mode.
                                           LineEndCase{"CrCrLf", "\r\r\n"},
                                           LineEndCase{"CrCrCrLf", "\r\r\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty line is a line: by position it is the entry it stands for, and a bad one; by name
// it is skipped. CR CR (no LF) is a line end and an empty line, as in a file of CR line ends.
TEST(LineEnds, AnEmptyLineIsOneByPositionAndSkippedByName) {
    const QByteArray file = fileWith("\r\n").replace("Integral Gain", "\r\nIntegral Gain");
    EXPECT_TRUE(ReadParameterSetFile(file, {false, false}).ok());
    EXPECT_EQ(ReadParameterSetFile(file, {true, false}).error,
              QStringLiteral("Line 2: there is no \"=\" between the name and the value."));
    const QByteArray crs = fileWith("\r").replace("Integral Gain", "\rIntegral Gain");
    EXPECT_TRUE(ReadParameterSetFile(crs, {false, false}).ok());
    EXPECT_EQ(ReadParameterSetFile(crs, {true, false}).error,
              QStringLiteral("Line 2: there is no \"=\" between the name and the value."));
}

}  // namespace
}  // namespace veltrane::parameters
