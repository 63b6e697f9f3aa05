// The translation files' checks and the marking check's pseudo-language, for the build and
// the tests (host only).
//
//   veltrane-ts-tool check LUPDATE FOLDER TS CONTEXT [LUPDATE OPTIONS...]
//     reads FOLDER's texts with lupdate into a copy of TS and fails, naming each, on a text
//     the file lacks or leaves unfinished, an entry whose text is gone from the code, an
//     empty translation, and a context other than CONTEXT.
//   veltrane-ts-tool pseudo OUT TS...
//     writes OUT: every text of the TS files, its translation the text between "⟦" and "⟧".

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Flattens Qt translation files into one list of entries, then judges that list or writes a new
// file from it. Both commands go through readTs, so an entry looks the same to each. The check
// reads a copy that lupdate has just merged with the code, so the type of an entry tells how it
// stands against the code. What check and pseudo return is the exit code of the process: 0 for
// success, 1 for a failure that has been reported, 2 for missing arguments.
struct Entry {
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    QString type;  // of the translation: "", "unfinished", "vanished", "obsolete"
    // One item for an ordinary message, one for each plural form of a numerus message.
    QStringList translations;
};

// Appends to entries without clearing them, which lets pseudo gather several files in one list.
// After a failure, the entries read before the error are still in the list.
bool readTs(const QString& path, QList<Entry>& entries, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            // Holds for the messages that follow, until the next name element.
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts from a blank entry; otherwise the comment of one message would carry over to
            // the next one without a comment.
            entry = Entry{};
            entry.context = context;
            entry.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            entry.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // A numerus translation holds child elements, on which a plain readElementText would
            // raise an error. The loop ends at the closing translation tag.
            if (entry.numerus) {
                while (xml.readNextStartElement()) entry.translations << xml.readElementText();
            } else {
                entry.translations << xml.readElementText();
            }
            // The entry is stored here, so source and comment have to come before translation
            // within a message.
            entries << entry;
        }
    }
    // atEnd() is also true after a parse error, so the loop's end alone does not mean the file was
    // read whole.
    if (xml.hasError()) {
        error = QStringLiteral("%1: %2 at line %3").arg(path, xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    return true;
}

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

int check(const QStringList& args) {
    if (args.size() < 4) return 2;
    const QString lupdate = args[0], folder = args[1], ts = args[2], context = args[3];
    const QStringList options = args.mid(4);
    QTemporaryDir dir;
    // lupdate rewrites the file it is given. It gets this copy, which goes with the temporary
    // folder on return, and the real file stays as it was.
    const QString fresh = dir.filePath(QFileInfo(ts).fileName());
    if (!QFile::copy(ts, fresh)) {
        say(QStringLiteral("%1 is missing: run the update_translations target").arg(ts));
        return 1;
    }
    // QFile::copy takes over the permissions too; the copy of a read-only file could not be
    // updated.
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner);
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(lupdate, options + QStringList{folder, QStringLiteral("-ts"), fresh});
    // Waits two minutes at most. A program that cannot be started also makes waitForFinished
    // return false.
    if (!run.waitForFinished(120000) || run.exitCode() != 0) {
        say(QStringLiteral("lupdate failed on %1").arg(folder));
        return 1;
    }
    QList<Entry> entries;
    QString error;
    if (!readTs(fresh, entries, error)) {
        say(error);
        return 1;
    }
    int faults = 0;
    // The first fault that matches is the one reported: an unfinished entry in a wrong context
    // counts once, as not translated.
    for (const Entry& entry : entries) {
        QString fault;
        if (entry.type == QLatin1String("unfinished"))
            fault = QStringLiteral("not translated (or new in the code)");
        else if (entry.type == QLatin1String("vanished") || entry.type == QLatin1String("obsolete"))
            fault = QStringLiteral("no longer in the code");
        else if (entry.context != context)
            fault = QStringLiteral("in context \"%1\", not the folder's \"%2\"").arg(entry.context, context);
        else if (entry.translations.isEmpty() ||
                 std::any_of(entry.translations.begin(), entry.translations.end(),
                             [](const QString& t) { return t.trimmed().isEmpty(); }))
            fault = QStringLiteral("empty translation");
        if (fault.isEmpty()) continue;
        ++faults;
        // One arg call with all the values, so a "%1" inside a source text is printed as it stands
        // and not filled in.
        say(QStringLiteral("%1: [%2] \"%3\"%4: %5")
                .arg(QFileInfo(ts).fileName(), entry.context, entry.source,
                     entry.comment.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(entry.comment),
                     fault));
    }
    if (faults > 0) {
        say(QStringLiteral("%1 entries of %2 to fix; the update_translations_%3 target reads the "
                           "code's texts into the file")
                .arg(faults)
                .arg(QFileInfo(ts).fileName(), context));
        return 1;
    }
    std::printf("%s: %lld texts, all translated\n", qPrintable(QFileInfo(ts).fileName()),
                static_cast<long long>(entries.size()));
    return 0;
}

int pseudo(const QStringList& args) {
    if (args.size() < 1) return 2;
    QList<Entry> entries;
    // All inputs are read before OUT is opened, so an unreadable TS file leaves an existing OUT
    // untouched.
    for (const QString& ts : args.mid(1)) {
        QString error;
        if (!readTs(ts, entries, error)) {
            say(error);
            return 1;
        }
    }
    QFile out(args[0]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(QStringLiteral("%1: %2").arg(args[0], out.errorString()));
        return 1;
    }
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    // One plural form, whatever the number: the marks are all the check looks for.
    xml.writeAttribute(QStringLiteral("language"), QStringLiteral("zh_CN"));
    // The context element now being written; null until the first one.
    QString open;
    for (const Entry& entry : entries) {
        if (entry.type == QLatin1String("vanished") || entry.type == QLatin1String("obsolete"))
            continue;
        // Only neighbours share an element: contexts A, A, B, A give three elements, the last one
        // a second A.
        if (entry.context != open) {
            if (!open.isNull()) xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("context"));
            xml.writeTextElement(QStringLiteral("name"), entry.context);
            open = entry.context;
        }
        xml.writeStartElement(QStringLiteral("message"));
        if (entry.numerus) xml.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
        xml.writeTextElement(QStringLiteral("source"), entry.source);
        if (!entry.comment.isEmpty()) xml.writeTextElement(QStringLiteral("comment"), entry.comment);
        // "Save" becomes "⟦Save⟧". The entry's own translation is not used, so unfinished entries
        // can stay in.
        const QString marked = QStringLiteral("⟦") + entry.source + QStringLiteral("⟧");
        if (entry.numerus) {
            xml.writeStartElement(QStringLiteral("translation"));
            xml.writeTextElement(QStringLiteral("numerusform"), marked);
            xml.writeEndElement();
        } else {
            xml.writeTextElement(QStringLiteral("translation"), marked);
        }
        xml.writeEndElement();
    }
    // Closes the last context, if there was one; the next call closes TS.
    if (!open.isNull()) xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // takeFirst removes the command, so args[0] is the command's first operand in check and
    // pseudo.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("check")) return check(args);
    if (command == QLatin1String("pseudo")) return pseudo(args);
    say(QStringLiteral("usage: veltrane-ts-tool check LUPDATE FOLDER TS CONTEXT [OPTIONS...] | "
                       "pseudo OUT TS..."));
    return 2;
}
