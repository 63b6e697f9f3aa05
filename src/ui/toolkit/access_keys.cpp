#include "ui/toolkit/access_keys.h"

#include <QRegularExpression>

namespace veltrane::ui {

QString withAccessKey(const QString& caption, char key) {
    QString marked = caption;
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const qsizetype at = marked.indexOf(QLatin1Char(key), 0, Qt::CaseInsensitive);
    if (at >= 0 && key != '&') {
        marked.insert(at, QLatin1Char('&'));
    } else if (key != '&' && !marked.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
        // A translated caption without Latin letters ("文件") carries the key after it, as
        // Chinese and Japanese programs do: "文件(&F)".
        marked += QStringLiteral("(&%1)").arg(QChar::fromLatin1(key).toUpper());
    }
    return marked;
}

QString withAccessKey(std::string_view caption, char key) {
    return withAccessKey(QString::fromLatin1(caption.data(), qsizetype(caption.size())), key);
}

QString withoutAccessKey(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown.append(caption[i]);
    }
    return shown;
}

QChar accessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toLower();
        ++i;
    }
    return {};
}

}  // namespace veltrane::ui
