/*
 * Turns raw error words and the entries of the fault and reading tables into text.
 */
#include "parameters/drive_records.h"

#include "link/translation.h"

namespace veltrane::parameters {

QString FaultName(const FaultKind& kind) {
    // Only the pointer is passed, without a length, so a name must stay a null-terminated literal.
    return link::translated("parameters", kind.name.data());
}

QStringList FaultNames(std::uint16_t record) {
    const std::uint8_t flags = ErrorFlags(record);
    QStringList names;
    for (const FaultKind& kind : kFaultKinds) {
        // 0x0009 has bits 0 and 3 set and gives two names; 0x00A0 sets only bits 5 and 7, which
        // have no entry, and gives none.
        if ((flags >> kind.bit) & 1U) {
            names << FaultName(kind);
        }
    }
    return names;
}

QString DescribeErrorRecord(int index, std::uint16_t record) {
    const QStringList names = FaultNames(record);
    return link::translated("parameters", "Record %1: 0x%2 %3")
        .arg(index)
        .arg(record, 4, 16, QLatin1Char('0'))
        .arg(names.isEmpty() ? link::translated("parameters", "none")
                             : names.join(QStringLiteral(", ")));
}

QString ReadingKey(const Reading& reading) {
    return QString::fromLatin1(reading.key.data(), static_cast<qsizetype>(reading.key.size()));
}

}  // namespace veltrane::parameters
