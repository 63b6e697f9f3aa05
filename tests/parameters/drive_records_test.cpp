/*
 * Checks how an error record becomes text and how readings are looked up. The record's number and
 * its whole word in four hex digits are printed, whichever bits name a fault.
 */
#include <gtest/gtest.h>

#include "parameters/drive_records.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

struct RecordCase {
    std::uint16_t word;
    const char* text;
};

class ErrorRecordText : public ::testing::TestWithParam<RecordCase> {};

// Only the low byte carries faults; bits 5 and 7 name nothing.
TEST_P(ErrorRecordText, NamesTheFaultsOfTheLowByte) {
    EXPECT_EQ(DescribeErrorRecord(3, GetParam().word), QString::fromUtf8(GetParam().text));
}

// 0x0009 has bits 0 and 3 set and gives two names; 0x0102 keeps its high byte in the printed word,
// but just bit 1 gives a name.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorRecordText,
    ::testing::Values(RecordCase{0x0000, "Record 3: 0x0000 none"},
                      RecordCase{0x0009, "Record 3: 0x0009 Over Current, Phase Error"},
                      RecordCase{0x0102, "Record 3: 0x0102 Over Voltage"},
                      RecordCase{0x00A0, "Record 3: 0x00a0 none"},
                      RecordCase{0x0054, "Record 3: 0x0054 Low Voltage, 编码器, 跟踪误差"},
                      RecordCase{0xFF00, "Record 3: 0xff00 none"}));

TEST(Readings, AreFoundByRegisterAndNamedByKey) {
    // A register must appear once in kReadings, since a duplicate would return the index of one
    // entry for both.
    for (std::size_t i = 0; i < kReadings.size(); ++i) {
        EXPECT_EQ(IndexOfReading(kReadings[i].reg), static_cast<int>(i));
    }
    EXPECT_EQ(IndexOfReading(reg::kErrorRecords), -1);
    EXPECT_EQ(IndexOfReading(reg::kStopMode), -1);
    EXPECT_EQ(ReadingKey(kReadings.front()), QStringLiteral("analog"));
}

}  // namespace
}  // namespace veltrane::parameters
