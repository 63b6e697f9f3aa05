#include "recorder/recorded_registers.h"

#include <algorithm>

#include <QStringList>

#include "parameters/drive_records.h"
#include "parameters/register_map.h"

namespace veltrane::recorder {

namespace {
constexpr std::uint16_t kFirstRecord = parameters::reg::kErrorRecords;
constexpr std::uint16_t kLastRecord = kFirstRecord + parameters::reg::kErrorRecordCount - 1;
constexpr std::uint16_t kFirstReading = parameters::kReadings.front().reg;
constexpr std::uint16_t kLastReading = parameters::kReadings.back().reg;

std::optional<std::uint16_t> registerNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}
}  // namespace

bool IsErrorRecord(std::uint16_t reg) {
    return reg >= kFirstRecord && reg <= kLastRecord;
}

bool IsRecordable(std::uint16_t reg) {
    return IsErrorRecord(reg) || (reg >= kFirstReading && reg <= kLastReading);
}

RegisterList AllRecordable() {
    RegisterList all;
    for (std::uint16_t r = kFirstRecord; r <= kLastRecord; ++r) all.push_back(r);
    for (const auto& reading : parameters::kReadings) all.push_back(reading.reg);
    return all;
}

QString RegisterKey(std::uint16_t reg) {
    if (IsErrorRecord(reg)) return QStringLiteral("record%1").arg(reg - kFirstRecord);
    for (const auto& reading : parameters::kReadings) {
        if (reading.reg == reg) {
            return QString::fromLatin1(reading.key.data(),
                                       static_cast<qsizetype>(reading.key.size()));
        }
    }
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
    if (text.trimmed() == QLatin1String("all")) return AllRecordable();
    RegisterList registers;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2 || part.trimmed().isEmpty()) {
            return refuse(QStringLiteral("\"%1\" is neither a register nor a range such as 34-41")
                              .arg(part.trimmed()));
        }
        const auto low = registerNumber(ends.front());
        const auto high = registerNumber(ends.back());
        if (!low || !high || *high < *low) {
            return refuse(QStringLiteral("\"%1\" is neither a register nor a range such as 34-41")
                              .arg(part.trimmed()));
        }
        for (int r = *low; r <= *high; ++r) {
            const auto reg = static_cast<std::uint16_t>(r);
            if (!IsRecordable(reg)) {
                return refuse(QStringLiteral("%1 is not one of 16-25 and 34-41").arg(r));
            }
            registers.push_back(reg);
        }
    }
    std::sort(registers.begin(), registers.end());
    registers.erase(std::unique(registers.begin(), registers.end()), registers.end());
    return registers;
}

std::vector<Run> RunsOf(const RegisterList& registers, bool fast) {
    std::vector<Run> runs;
    for (const std::uint16_t reg : registers) {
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
