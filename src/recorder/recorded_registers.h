#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace veltrane::recorder {

// The registers the recorder can read: the error records and the live readings
// (parameters::kReadings). A recording reads a chosen set of them, kept in ascending register
// order; that order is the order of the CSV columns and of the plot's lanes.
using RegisterList = std::vector<std::uint16_t>;

bool IsRecordable(std::uint16_t reg);
bool IsErrorRecord(std::uint16_t reg);
// The error records, the live readings, and every recordable register: the records then the
// readings.
RegisterList ErrorRecords();
RegisterList LiveReadings();
RegisterList AllRecordable();

// Registers as ranges of consecutive ones joined by commas, each range written with to
// between its ends: {34..41} is "34-41" with "-", {16, 18, 19} "16,18-19".
QString RangesText(const RegisterList& registers, const QString& to);
// What --registers takes, as its help and its errors name it: "16-25 and 34-41".
QString RecordableText();

// The short name of a register ("analog" for 34, "record0" for 16) and the column name
// that carries its number with it ("reg34_analog", "reg16_record0").
QString RegisterKey(std::uint16_t reg);
QString ColumnName(std::uint16_t reg);

// "34-41", "16,18,34-36", "all": a list of registers and ranges, comma separated. Empty
// with error set ("--registers: 30 is not one of 16-25 and 34-41") when a part does not
// read; duplicates are taken once.
std::optional<RegisterList> ParseRegisterList(const QString& text, QString& error);

// A run of consecutive registers read by one request.
struct Run {
    std::uint16_t first = 0;
    int count = 0;
};

// How a sample of registers is read. With the fast link each stretch of consecutive
// registers is one read (the readings one request, the records another), never across the
// gap between the records and the readings. At the drive's own timing the live readings go one at a
// time, as the offset window reads them, and the records as runs, as the error log reads
// them.
std::vector<Run> RunsOf(const RegisterList& registers, bool fast);

}  // namespace veltrane::recorder
