/*
 * Turns the per-drive records of a run into a CSV or JSON report, and reads either form back to
 * get the command's arguments and the ports that failed. The JSON report stores the arguments as
 * an array, while the CSV has only a command text, which the reader splits again with
 * QProcess::splitCommand. A second, smaller JSON form carries the result of a single run, and its
 * writer and reader must agree on the key names. Nothing here opens a file: the functions work on
 * bytes and build names, and reading and writing are left to the caller.
 */
#include "cli/fleet_report.h"

#include "link/translation.h"

#include <algorithm>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "cli/exit_codes.h"

namespace veltrane::cli {

namespace {

// The order here must match the order of the row built in ReportCsv, since fields are placed by
// position. The names port, exit_code and command are also looked up by ReadFleetReport, so
// renaming one breaks reading.
const QStringList& csvColumns() {
    static const QStringList columns{
        QStringLiteral("port"),      QStringLiteral("device"),        QStringLiteral("command"),
        QStringLiteral("start"),     QStringLiteral("end"),           QStringLiteral("result"),
        QStringLiteral("exit_code"), QStringLiteral("message"),       QStringLiteral("values"),
        QStringLiteral("output"),    QStringLiteral("error_records"), QStringLiteral("link")};
    return columns;
}

// Quoting without looking at the content keeps commas and line breaks inside one field. A quote in
// the text is doubled, so a"b becomes "a""b".
QString quoted(const QString& field) {
    QString text = field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// RFC 4180 rows: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    // Tells a row that has begun from a blank line. It is needed because a row may hold only empty
    // text: a lone "" leaves field empty but still counts as a row with one field.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes in a row stand for one, and the second is skipped. A
                // single quote ends the quoted part, after which commas and line breaks separate
                // again.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            // With the comma counted as content, a line "a," gives two fields, the second one
            // empty.
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // For "\r\n" the '\r' closes the row and the '\n' then finds nothing collected, so no
            // empty row is added.
            if (any || !field.isEmpty()) {
                row << field;
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last row may end without a line break, so what is still collected is stored here.
    if (any || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

namespace {

// The results by exit code, as the report names them.
const char* resultSource(int exitCode) {
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and returns it unchanged.
    // That lets ResultName give the source text and ResultCaption look up the same text in the
    // "cli" context.
    switch (exitCode) {
        case kExitOk: return QT_TRANSLATE_NOOP("cli", "done");
        case kExitMismatch: return QT_TRANSLATE_NOOP("cli", "mismatch");
        case kExitUsage: return QT_TRANSLATE_NOOP("cli", "usage");
        case kExitPort: return QT_TRANSLATE_NOOP("cli", "port");
        case kExitSilent: return QT_TRANSLATE_NOOP("cli", "silent");
        case kExitCheckFailed: return QT_TRANSLATE_NOOP("cli", "check failed");
        case kExitFileInvalid: return QT_TRANSLATE_NOOP("cli", "file invalid");
        case kExitOutput: return QT_TRANSLATE_NOOP("cli", "output");
        default: return QT_TRANSLATE_NOOP("cli", "failed");
    }
}

}  // namespace

// The untranslated name, as written to the reports.
QString ResultName(int exitCode) {
    return QString::fromLatin1(resultSource(exitCode));
}

// The same name in the user's language, for display.
QString ResultCaption(int exitCode) {
    return link::translated("cli", resultSource(exitCode));
}

QByteArray ReportCsv(const std::vector<DriveRecord>& drives) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QString text = csvColumns().join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const DriveRecord& drive : drives) {
        QStringList values;
        // The parameters share one column as name=value pairs joined by semicolons, for example
        // "a=1;b=2".
        for (const auto& [name, value] : drive.values) values << name + QLatin1Char('=') + value;
        QString records = drive.errorRecords.join(QLatin1Char(';'));
        // The CSV has one column for both, so a message about the error records takes their place.
        // The JSON report keeps the two under separate keys.
        if (drive.errorsAsked && !drive.errorsMessage.isEmpty()) records = drive.errorsMessage;
        // Same order as csvColumns; a field added to one must be added to the other at the same
        // position.
        const QStringList row{drive.port,
                              drive.device,
                              drive.command,
                              drive.start,
                              drive.end,
                              ResultName(drive.exitCode),
                              QString::number(drive.exitCode),
                              drive.message,
                              values.join(QLatin1Char(';')),
                              drive.output.trimmed(),
                              records,
                              drive.link};
        QStringList fields;
        for (const QString& field : row) fields << quoted(field);
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// The exitCode passed in belongs to the whole run and is stored at the top level, apart from the
// code in each drive's entry.
QByteArray ReportJson(const std::vector<DriveRecord>& drives, const QStringList& arguments,
                      int exitCode) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QJsonArray list;
    for (const DriveRecord& drive : drives) {
        QJsonObject entry;
        entry.insert(QStringLiteral("port"), drive.port);
        entry.insert(QStringLiteral("device"), drive.device);
        entry.insert(QStringLiteral("command"), drive.command);
        entry.insert(QStringLiteral("start"), drive.start);
        entry.insert(QStringLiteral("end"), drive.end);
        entry.insert(QStringLiteral("result"), ResultName(drive.exitCode));
        entry.insert(QStringLiteral("exit_code"), drive.exitCode);
        entry.insert(QStringLiteral("message"), drive.message);
        // An array, in register order as a parameter file has them.
        QJsonArray values;
        for (const auto& [name, value] : drive.values) {
            QJsonObject parameter;
            parameter.insert(QStringLiteral("name"), name);
            parameter.insert(QStringLiteral("value"), value.toDouble());
            values.append(parameter);
        }
        entry.insert(QStringLiteral("values"), values);
        entry.insert(QStringLiteral("output"), drive.output);
        entry.insert(QStringLiteral("link"), drive.link);
        // Without the key the records were not asked for, whereas an empty array means they were
        // asked for and none are listed.
        if (drive.errorsAsked) {
            entry.insert(QStringLiteral("error_records"),
                         QJsonArray::fromStringList(drive.errorRecords));
            if (!drive.errorsMessage.isEmpty()) {
                entry.insert(QStringLiteral("error_records_message"), drive.errorsMessage);
            }
        }
        list.append(entry);
    }
    QJsonObject report;
    report.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    report.insert(QStringLiteral("command"), JoinArguments(arguments));
    report.insert(QStringLiteral("exit_code"), exitCode);
    report.insert(QStringLiteral("drives"), list);
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

// On failure only error is set and the rest stays empty. Otherwise failedPorts follows the order
// of the report, and it may be empty when no drive failed.
ReadReport ReadFleetReport(const QByteArray& bytes, bool json) {
    ReadReport result;
    if (json) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (!document.isObject() || !document.object().value(QStringLiteral("drives")).isArray()) {
            // A null document means the text did not parse, so the parser's own message is shown.
            // Valid JSON of another shape gets the "drives" message instead.
            result.error = link::translated("cli", "not a report of veltrane-cli (%1)")
                               .arg(document.isNull() ? parseError.errorString()
                                                      : link::translated("cli", "no \"drives\" list"));
            return result;
        }
        const QJsonObject report = document.object();
        for (const QJsonValue& argument : report.value(QStringLiteral("arguments")).toArray()) {
            result.arguments << argument.toString();
        }
        for (const QJsonValue& entry : report.value(QStringLiteral("drives")).toArray()) {
            const QJsonObject drive = entry.toObject();
            const QString port = drive.value(QStringLiteral("port")).toString();
            if (port.isEmpty()) continue;
            // A missing or non-numeric code reads as -1 instead of toInt's usual 0, so a drive
            // without a code counts as failed.
            if (drive.value(QStringLiteral("exit_code")).toInt(-1) != kExitOk) {
                result.failedPorts << port;
            }
        }
        return result;
    }
    const std::vector<QStringList> rows = parseCsv(QString::fromUtf8(bytes));
    if (rows.empty()) {
        result.error = link::translated("cli", "the report is empty");
        return result;
    }
    // Columns are found by their header name, so a report with moved or extra columns can still be
    // read. The command column is optional; without it arguments stays empty.
    const qsizetype portColumn = rows.front().indexOf(QStringLiteral("port"));
    const qsizetype codeColumn = rows.front().indexOf(QStringLiteral("exit_code"));
    const qsizetype commandColumn = rows.front().indexOf(QStringLiteral("command"));
    if (portColumn < 0 || codeColumn < 0) {
        result.error = link::translated("cli", "not a report of veltrane-cli (no port and exit_code columns)");
        return result;
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // Rows too short to hold both columns are skipped. With the columns as ReportCsv writes
        // them, port is 0 and exit_code is 6, so a row needs at least seven fields.
        if (row.size() <= std::max(portColumn, codeColumn)) continue;
        // Taken from the first row whose command gives any arguments; later rows are not consulted
        // after that.
        if (result.arguments.isEmpty() && commandColumn >= 0 && commandColumn < row.size()) {
            result.arguments = QProcess::splitCommand(row.at(commandColumn));
        }
        bool ok = false;
        const int code = row.at(codeColumn).toInt(&ok);
        // A code that is not a number counts as a failure, as in the JSON branch.
        if (!ok || code != kExitOk) result.failedPorts << row.at(portColumn);
    }
    return result;
}

// Builds one line in the quoting that QProcess::splitCommand understands, where three quotes in a
// row inside the text stand for a literal one. The argument a b"c becomes "a b"""c".
QString JoinArguments(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments) {
        const bool plain = !argument.isEmpty() &&
                           std::all_of(argument.begin(), argument.end(), [](QChar c) {
                               // Anything outside this set, such as a space, a quote, a semicolon
                               // or a backslash, causes the whole argument to be quoted.
                               return c.isLetterOrNumber() || QStringLiteral("-_./=,:+@%").contains(c);
                           });
        if (plain) {
            parts << argument;
        } else {
            QString text = argument;
            text.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
            parts << QLatin1Char('"') + text + QLatin1Char('"');
        }
    }
    return parts.join(QLatin1Char(' '));
}

// The keys must stay the same as those in ReadRunResult. Note that exitCode is spelled differently
// from exit_code in the report.
QByteArray RunResultJson(const RunResult& result) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QJsonObject object;
    object.insert(QStringLiteral("exitCode"), result.exitCode);
    object.insert(QStringLiteral("errors"), QJsonArray::fromStringList(result.errors));
    object.insert(QStringLiteral("link"), result.link);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The label is part of the file name, so runs with different labels can share a folder.
QString RunResultPath(const QString& folder, const QString& label) {
    return QDir(folder).filePath(QStringLiteral("run-") + label + QStringLiteral(".result"));
}

QString DriveSetFileName(const QString& label, bool json) {
#ifdef Q_OS_WIN
    // Windows reserves device names such as COM5 even with an extension, so COM5.txt would not be
    // an ordinary file, while COM5-set.txt is.
    const QString stem = label + QStringLiteral("-set");
#else
    const QString& stem = label;
#endif
    return stem + (json ? QStringLiteral(".json") : QStringLiteral(".txt"));
}

// Returns nothing when the bytes are empty, cut off or lack a numeric exitCode, so the caller can
// tell "no result" from a result. Missing errors or link are accepted and stay empty.
std::optional<RunResult> ReadRunResult(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("exitCode")).isDouble()) return std::nullopt;
    RunResult result;
    result.exitCode = object.value(QStringLiteral("exitCode")).toInt();
    for (const QJsonValue& error : object.value(QStringLiteral("errors")).toArray()) {
        result.errors << error.toString();
    }
    result.link = object.value(QStringLiteral("link")).toString();
    return result;
}

}  // namespace veltrane::cli
