/*
 * Splits a --port text that stands for several ports into single --port values, and derives short
 * labels from such values. IsPortList and ExpandPortList share one range pattern, so both agree on
 * what a range is. The expansion goes item by item and stops at the first bad one, leaving its
 * error in the result.
 */
#include "cli/port_list.h"

#include "link/translation.h"

#include <QRegularExpression>

#include "link/network_address.h"
#include "link/port_names.h"

namespace veltrane::cli {

namespace {

// "5-8", "COM15-COM18" (any case), "COM15-18". A range is checked against the highest port
// number here so that "1-1000" is refused before anything starts.
const QRegularExpression& rangePattern() {
    // Groups 1 and 3 hold an optional COM, 2 and 4 the two numbers. The anchors keep a device path
    // that merely contains digits and a dash from being taken for a range.
    static const QRegularExpression pattern(QStringLiteral("^(COM)?(\\d+)-(COM)?(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

// A comma anywhere is enough, so "3," is a list, whose empty last item ExpandPortList then
// refuses. "all" must be in lower case, unlike COM in a range.
bool IsPortList(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.contains(QLatin1Char(',')) || trimmed == QLatin1String("all") ||
           rangePattern().match(trimmed).hasMatch();
}

// After an error, ports may still hold the items before the bad one, so error has to be looked at
// first.
PortListExpansion ExpandPortList(const QString& text, const QStringList& allDevices) {
    PortListExpansion result;
    auto add = [&](const QString& port) {
        // Compares the exact text and keeps the first place: "1,1-3" gives 1, 2, 3.
        if (!result.ports.contains(port)) result.ports << port;
    };
    // The split keeps empty parts, so "1,,2" and an empty text both reach the error below.
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) {
            result.error = link::translated("cli", "--port %1: an empty item in the list").arg(text);
            return result;
        }
        if (item == QLatin1String("all")) {
            if (allDevices.isEmpty()) {
                result.error = link::translated("cli", "--port all: the system lists no serial ports");
                return result;
            }
            for (const QString& device : allDevices) add(device);
            continue;
        }
        if (link::looksLikeNetworkAddress(item)) {
            QString why;
            if (!link::parseNetworkAddress(item, &why)) {
                result.error = QStringLiteral("--port ") + why;
                return result;
            }
            add(item);
            continue;
        }
        const auto range = rangePattern().match(item);
        if (range.hasMatch()) {
            bool firstOk = false;
            bool lastOk = false;
            const int first = range.captured(2).toInt(&firstOk);
            const int last = range.captured(4).toInt(&lastOk);
            // toInt clears its flag for digits too long for an int. The remaining tests bound both
            // ends: "5-5" gives one port, "8-5" is refused.
            if (!firstOk || !lastOk || first < 1 || last > link::kHighestPortNumber ||
                first > last) {
                result.error =
                    link::translated("cli", "--port %1: a range goes from low to high within 1..%2")
                        .arg(item)
                        .arg(link::kHighestPortNumber);
                return result;
            }
            // The ports as the range names them: COM names for "COM15-COM18", numbers else.
            const bool comNames = !range.captured(1).isEmpty();
            for (int n = first; n <= last; ++n) {
                // Only the prefix of the first number counts: "com15-18" gives COM15 to COM18,
                // "5-COM8" gives 5 to 8.
                add(comNames ? QStringLiteral("COM%1").arg(n) : QString::number(n));
            }
            continue;
        }
        // Single numbers, COM names and device paths are added without any check of their range or
        // existence.
        add(item);
    }
    return result;
}

QString PortLabel(const QString& port) {
    // A device server: its host and port, fit for a file name ("192.168.1.20-4001").
    if (const auto address = link::parseNetworkAddress(port)) {
        QString label = address->host + QLatin1Char('-') + QString::number(address->port);
        // Replaces each unfit character by its own dash: host fe80::1 with port 4001 becomes
        // "fe80--1-4001".
        static const QRegularExpression unfit(QStringLiteral("[^A-Za-z0-9._-]"));
        return label.replace(unfit, QStringLiteral("-"));
    }
    QString number = port;
    if (number.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) number = number.mid(3);
    bool isNumber = false;
    // Called for its flag alone; the digits stay as typed, so "com3" and "3" both give "COM3".
    number.toInt(&isNumber);
    if (isNumber) return QStringLiteral("COM") + number;
    // For "/dev/ttyUSB0" the last slash is at index 4, and the text from index 5 on is the label.
    const qsizetype slash = port.lastIndexOf(QLatin1Char('/'));
    QString label = slash >= 0 ? port.mid(slash + 1) : port;
    // Windows device names such as \\.\COM15.
    const qsizetype backslash = label.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0) label = label.mid(backslash + 1);
    // Empty text, or a path ending in a separator, still needs a usable label.
    return label.isEmpty() ? QStringLiteral("port") : label;
}

}  // namespace veltrane::cli
