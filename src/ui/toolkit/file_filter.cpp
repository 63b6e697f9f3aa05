/*
 * Splits the filter at its bars and joins description and pattern pairs into Qt's form.
 */
#include "ui/toolkit/file_filter.h"

#include <QStringList>

namespace veltrane::ui {

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // A last part without a partner is dropped: "a|*.a|b" gives only "a (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        const qsizetype bracket = description.indexOf(QLatin1Char('('));
        // A bracket at position 0 is kept, since cutting there would leave no words.
        if (bracket > 0 && description.endsWith(QLatin1Char(')'))) {
            description = description.left(bracket).trimmed();
        }
        if (description.isEmpty()) description = pattern;
        entries << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    // Text without a bar, such as "*.txt", makes no pair and is passed on whole.
    if (entries.isEmpty() && !filter.trimmed().isEmpty()) entries << filter.trimmed();
    return entries.join(QStringLiteral(";;"));
}

}  // namespace veltrane::ui
