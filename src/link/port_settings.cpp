/*
 * Writes and reads the comma-separated line settings; parsing fills a local copy and hands it over
 * only once all four fields have passed.
 */
#include "link/port_settings.h"

#include <QStringList>

namespace veltrane::link {

QString driveLineSettings() {
    return QString::number(kDriveBaud) + QLatin1String(kSettingsTail);
}

bool parsePortSettings(const QString& text, PortSettings& out) {
    const QStringList parts = text.split(QLatin1Char(','));
    // split() keeps empty parts: "38400,n,8" gives three and fails here, while "38400,n,8," gives
    // four and fails at the stop bits.
    if (parts.size() != 4) return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) return false;
    PortSettings settings;
    settings.baud = baud;
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        settings.parity = PortSettings::Parity::None;
    else if (parity == QLatin1String("e"))
        settings.parity = PortSettings::Parity::Even;
    else if (parity == QLatin1String("o"))
        settings.parity = PortSettings::Parity::Odd;
    else
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    // QtSerialPort casts this number straight to QSerialPort::DataBits, so nothing outside 5 to 8
    // may get through.
    if (!ok || bits < 5 || bits > 8) return false;
    settings.dataBits = bits;
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        settings.stopBits = 1;
    else if (stop == QLatin1String("2"))
        settings.stopBits = 2;
    else
        return false;
    out = settings;
    return true;
}

}  // namespace veltrane::link
