/*
 * Decides which registers can be recorded, names them, and turns lists of them into text, back
 * from text, and into read requests. A register is recordable when it lies in the block of error
 * records or has an entry in the table of readings; parsing, naming and the help text all rest on
 * those two tests. ParseRegisterList gives a sorted list without duplicates, the form in which
 * RunsOf and RangesText can join neighbours.
 */
#include "recorder/recorded_registers.h"

#include <algorithm>

#include <QStringList>

#include "link/translation.h"
#include "parameters/drive_records.h"
#include "parameters/register_map.h"

namespace veltrane::recorder {

namespace {
constexpr std::uint16_t kFirstRecord = parameters::reg::kErrorRecords;
// Inclusive: ten records from 16 end at 25.
constexpr std::uint16_t kLastRecord = kFirstRecord + parameters::reg::kErrorRecordCount - 1;

std::optional<std::uint16_t> registerNumber(const QString& text) {
    bool ok = false;
    // Read as an int first so that 70000 is refused by the range check and not cut down to 16
    // bits. Trimming lets "34 - 41" read, and an empty end fails the conversion.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}
}  // namespace

bool IsErrorRecord(std::uint16_t reg) {
    return reg >= kFirstRecord && reg <= kLastRecord;
}

bool IsRecordable(std::uint16_t reg) {
    return IsErrorRecord(reg) || parameters::IndexOfReading(reg) >= 0;
}

RegisterList ErrorRecords() {
    RegisterList records;
    for (std::uint16_t r = kFirstRecord; r <= kLastRecord; ++r) records.push_back(r);
    return records;
}

RegisterList LiveReadings() {
    RegisterList readings;
    for (const auto& reading : parameters::kReadings) readings.push_back(reading.reg);
    return readings;
}

RegisterList AllRecordable() {
    RegisterList all = ErrorRecords();
    const RegisterList readings = LiveReadings();
    all.insert(all.end(), readings.begin(), readings.end());
    return all;
}

QString RangesText(const RegisterList& registers, const QString& to) {
    QStringList ranges;
    // For {16, 18, 19} the first pass writes "16" and moves k to 1; the second stretches last to
    // 2, writes "18-19" and ends the loop. An empty list gives an empty text.
    for (std::size_t k = 0; k < registers.size();) {
        std::size_t last = k;
        while (last + 1 < registers.size() && registers[last + 1] == registers[last] + 1) ++last;
        ranges << (last == k
                       ? QString::number(registers[k])
                       : QString::number(registers[k]) + to + QString::number(registers[last]));
        k = last + 1;
    }
    return ranges.join(QLatin1Char(','));
}

QString RecordableText() {
    const QString dash = QStringLiteral("-");
    return link::translated("recorder", "%1 and %2")
        .arg(RangesText(ErrorRecords(), dash), RangesText(LiveReadings(), dash));
}

QString RegisterKey(std::uint16_t reg) {
    if (IsErrorRecord(reg)) return QStringLiteral("record%1").arg(reg - kFirstRecord);
    // A register that is neither a record nor a reading goes by its bare number.
    const int reading = parameters::IndexOfReading(reg);
    if (reading >= 0) return parameters::ReadingKey(parameters::kReadings.at(reading));
    return QString::number(reg);
}

QString ColumnName(std::uint16_t reg) {
    return QStringLiteral("reg%1_%2").arg(reg).arg(RegisterKey(reg));
}

std::optional<RegisterList> ParseRegisterList(const QString& text, QString& error) {
    const auto refuse = [&error](const QString& why) {
        error = QStringLiteral("--registers: %1").arg(why);
        return std::nullopt;
    };
    const auto notARange = [&refuse](const QString& part) {
        return refuse(
            link::translated("recorder", "\"%1\" is neither a register nor a range such as %2")
                .arg(part.trimmed(), RangesText(LiveReadings(), QStringLiteral("-"))));
    };
    if (text.trimmed() == QLatin1String("all")) return AllRecordable();
    RegisterList registers;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        // A single number splits into one part, which is then both front and back, so "34" is
        // handled as the range 34 to 34. "-5" has an empty first end and is refused.
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2 || part.trimmed().isEmpty()) return notARange(part);
        const auto low = registerNumber(ends.front());
        const auto high = registerNumber(ends.back());
        if (!low || !high || *high < *low) return notARange(part);
        for (int r = *low; r <= *high; ++r) {
            const auto reg = static_cast<std::uint16_t>(r);
            // A range must be recordable throughout: "20-34" is refused at 26, the first register
            // in the gap, and nothing of the list is returned.
            if (!IsRecordable(reg)) {
                return refuse(link::translated("recorder", "%1 is not one of %2")
                                  .arg(r)
                                  .arg(RecordableText()));
            }
            registers.push_back(reg);
        }
    }
    // Sorting comes first because std::unique drops only neighbouring duplicates: "34,16,34"
    // becomes 16, 34.
    std::sort(registers.begin(), registers.end());
    registers.erase(std::unique(registers.begin(), registers.end()), registers.end());
    return registers;
}

std::vector<Run> RunsOf(const RegisterList& registers, bool fast) {
    std::vector<Run> runs;
    for (const std::uint16_t reg : registers) {
        // For 16, 17, 34, 35 the fast link gives the runs 16 (2) and 34 (2); otherwise they are 16
        // (2), 34 (1) and 35 (1). The list must be ascending without duplicates, as only the last
        // run can grow.
        const bool joins = !runs.empty() && runs.back().first + runs.back().count == reg &&
                           (fast || IsErrorRecord(reg));
        if (joins) {
            ++runs.back().count;
        } else {
            runs.push_back({reg, 1});
        }
    }
    return runs;
}

}  // namespace veltrane::recorder
