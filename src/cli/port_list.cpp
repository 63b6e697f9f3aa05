#include "cli/port_list.h"

#include <QRegularExpression>

#include "link/network_address.h"

namespace veltrane::cli {

namespace {

// Port numbers go up to 12 in the connection dialog; a range is checked against that here
// so that "1-1000" is refused before anything starts.
constexpr int kHighestPortNumber = 12;

const QRegularExpression& rangePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)$"));
    return pattern;
}

}  // namespace

bool IsPortList(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.contains(QLatin1Char(',')) || trimmed == QLatin1String("all") ||
           rangePattern().match(trimmed).hasMatch();
}

PortListExpansion ExpandPortList(const QString& text, const QStringList& allDevices) {
    PortListExpansion result;
    auto add = [&](const QString& port) {
        if (!result.ports.contains(port)) result.ports << port;
    };
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) {
            result.error = QStringLiteral("--port %1: an empty item in the list").arg(text);
            return result;
        }
        if (item == QLatin1String("all")) {
            if (allDevices.isEmpty()) {
                result.error = QStringLiteral("--port all: the system lists no serial ports");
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
            const int first = range.captured(1).toInt();
            const int last = range.captured(2).toInt();
            if (first < 1 || last > kHighestPortNumber || first > last) {
                result.error =
                    QStringLiteral("--port %1: a range goes from low to high within 1..%2")
                        .arg(item)
                        .arg(kHighestPortNumber);
                return result;
            }
            for (int n = first; n <= last; ++n) add(QString::number(n));
            continue;
        }
        add(item);
    }
    return result;
}

QString PortLabel(const QString& port) {
    // A device server: its host and port, fit for a file name ("192.168.1.20-4001").
    if (const auto address = link::parseNetworkAddress(port)) {
        QString label = address->host + QLatin1Char('-') + QString::number(address->port);
        static const QRegularExpression unfit(QStringLiteral("[^A-Za-z0-9._-]"));
        return label.replace(unfit, QStringLiteral("-"));
    }
    QString number = port;
    if (number.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) number = number.mid(3);
    bool isNumber = false;
    number.toInt(&isNumber);
    if (isNumber) return QStringLiteral("COM") + number;
    const qsizetype slash = port.lastIndexOf(QLatin1Char('/'));
    QString label = slash >= 0 ? port.mid(slash + 1) : port;
    // Windows device names such as \\.\COM15.
    const qsizetype backslash = label.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0) label = label.mid(backslash + 1);
    return label.isEmpty() ? QStringLiteral("port") : label;
}

}  // namespace veltrane::cli
