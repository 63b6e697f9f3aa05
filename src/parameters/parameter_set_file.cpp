/*
 * Turns the bytes of a parameter file into a full set of checked values, or into one sentence
 * saying why not. ReadParameterSetFile picks one of three readers: by position, JSON, or named
 * text. Each finds the entry index and a number in its own way and hands them to takeValue, which
 * alone stores values and applies the range and rounding rules. The two readers that go by name
 * share seenAt, which catches a repeated name at once and a missing one at the end. The first
 * error ends the reading, so values may then be partly filled and count only when ok() is true.
 */
#include "parameters/parameter_set_file.h"

#include "link/translation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include "parameters/parameter_file_format.h"
#include "parameters/parameter_ranges.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

// Trimmed because the number goes into the middle of a sentence.
QString numberText(float value) {
    return FormatParameterValue(value).trimmed();
}

// Checks one value for entry index, found at where ("Line 5", "Entry 3") written as written
// (quoted for the messages), whole when that text is a whole number exactly; false with the
// error set when it cannot go to the drive.
bool takeValue(SetFileContents& contents, const SetFileOptions& options, const QString& where,
               int index, float value, const QString& written, bool whole) {
    // Stays the value as given unless rounding replaces it; the messages quote the written text,
    // not this number.
    float taken = value;
    ValueCheck check = CheckParameterValue(index, value);
    // A register of whole numbers takes a whole number as written: its Single cannot tell
    // 1001.00001 from 1001, the text can.
    const bool wholeNumbers = kStoredParameters.at(index).encoding == Encoding::Raw;
    // With 1001.00001 the Single is already 1001 and the check says Fits, but the text was not
    // whole, so the verdict becomes NotHeld with 1001 as the nearest. The current is not stored
    // raw and skips this step.
    if (check.verdict == ValueVerdict::Fits && wholeNumbers && !whole) {
        check = {ValueVerdict::NotHeld, NearestHeldValue(index, value)};
    }
    if (check.verdict == ValueVerdict::NotHeld && options.round) {
        taken = check.nearest;
        contents.rounded << link::translated("parameters", "%1: %2 %3 is sent as %4.")
                                .arg(where, ParameterCaption(index), written, numberText(taken));
        // The rounded value is judged afresh, since the nearest step to a value just inside the
        // range could lie outside it. The whole flag is not asked again: it belongs to the text
        // that has just been replaced.
        check = CheckParameterValue(index, taken);
    }
    switch (check.verdict) {
        case ValueVerdict::Fits:
            // As the register gives it back: "2.5500001" is held as 2.55.
            contents.values[index] = NearestHeldValue(index, taken);
            return true;
        case ValueVerdict::OutOfRange:
            contents.error =
                link::translated("parameters",
                                 "%1: %2 %3 is outside %4, the range the windows accept.")
                    .arg(where, ParameterCaption(index), written, RangeText(index));
            return false;
        case ValueVerdict::NotHeld: {
            // The unit follows the encoding: raw registers hold whole numbers, the other kind
            // holds the current in steps.
            const QString unit =
                wholeNumbers
                    ? link::translated("parameters", "whole numbers")
                    : link::translated("parameters", "steps of 1/1024 A, read back to 0.01 A");
            contents.error =
                link::translated("parameters",
                                 "%1: %2 %3 cannot be held by register %4, which holds %5; the "
                                 "nearest value it holds is %6 (--round sends that).")
                    .arg(where, ParameterCaption(index), written)
                    .arg(StoredRegister(index))
                    .arg(unit, numberText(check.nearest));
            return false;
        }
    }
    // Each verdict returns inside the switch; this line only gives the function an end.
    return false;
}

// The parameters no line named, for the message about them.
// The parameter index named at place number `at` (place: "line %1", "entry %1"): false, with
// the error, when an earlier place named it already; otherwise the place is kept.
bool firstNaming(SetFileContents& contents, const QString& where, int index, const char* place,
                 int at, std::array<int, kParameterCount>& seenAt) {
    // Places are counted from 1, so 0 is free to mean that no place has named the entry yet.
    if (seenAt[index] != 0) {
        // The place text arrives untranslated and is translated only here, when the message is
        // needed; QT_TRANSLATE_NOOP at the callers just marks it for the translation files.
        contents.error = link::translated("parameters", "%1: %2 again; %3 names it already.")
                             .arg(where, ParameterCaption(index),
                                  link::translated("parameters", place).arg(seenAt[index]));
        return false;
    }
    seenAt[index] = at;
    return true;
}

// Runs after the last line or entry, when a 0 left in seenAt means that the parameter was never
// named. All missing ones go into one message, so the user can complete the file in one go.
bool checkAllNamed(SetFileContents& contents, const std::array<int, kParameterCount>& seenAt) {
    QStringList missing;
    for (int i = 0; i < kParameterCount; ++i) {
        if (seenAt[i] == 0) missing << ParameterCaption(i);
    }
    if (missing.isEmpty()) return true;
    contents.error =
        (missing.size() == 1
             ? link::translated("parameters", "%1 is missing; a parameter file names all %2.")
             : link::translated("parameters", "%1 are missing; a parameter file names all %2."))
            .arg(missing.join(QStringLiteral(", ")))
            .arg(kParameterCount);
    return false;
}

QString shown(QByteArrayView text) {
    return QuotedText(QString::fromLocal8Bit(text));
}

// Reads one "name = value" line at a time and stops at the first that breaks a rule. The order of
// the tests decides which message a line with several faults gets: its shape, a second "=", the
// name, a repetition, then the number and its range.
SetFileContents readNamedText(const QByteArray& bytes, const SetFileOptions& options) {
    SetFileContents contents;
    std::array<int, kParameterCount> seenAt{};
    int lineNumber = 0;
    // Each line carries the offset where the following one starts; the loop ends when no further
    // line is found.
    for (std::optional<FileLine> next = NextFileLine(bytes, 0); next;
         next = NextFileLine(bytes, next->next)) {
        // Blank lines are counted too, so that the number in a message matches the line an editor
        // shows.
        ++lineNumber;
        const QByteArrayView line = next->text;
        if (line.trimmed().isEmpty()) continue;

        const QString where = link::translated("parameters", "Line %1").arg(lineNumber);
        const std::optional<NameValueSplit> split = SplitNameValue(line);
        if (!split) {
            contents.error =
                link::translated("parameters", "%1: \"%2\" is not a \"name = value\" line.")
                    .arg(where, shown(line));
            return contents;
        }
        // The strict rule: a second "=" makes the line mean two things and is refused; name
        // and value are taken without any white space around them, and the name must be one
        // of the parameters'.
        if (split->secondEquals) {
            contents.error = link::translated("parameters", "%1: more than one \"=\".").arg(where);
            return contents;
        }
        // Trimmed before parsing, so the number parser and the quoted text in the messages both
        // see the bare value.
        const QByteArrayView valueText = split->value.trimmed();
        const QString name = QString::fromLocal8Bit(split->name).trimmed();
        const std::optional<int> index = ParameterIndexOf(name);
        if (!index) {
            contents.error =
                link::translated("parameters",
                                 "%1: \"%2\" is not a parameter name (the names are those the "
                                 "windows write, such as \"Proportional Gain\"; --by-position "
                                 "takes the lines in order whatever they say).")
                    .arg(where, QuotedText(name));
            return contents;
        }
        if (!firstNaming(contents, where, *index, QT_TRANSLATE_NOOP("parameters", "line %1"),
                         lineNumber, seenAt)) {
            return contents;
        }
        const std::optional<ParsedNumber> number = ParseParameterNumber(valueText);
        const QString written = QuotedText(QString::fromLocal8Bit(valueText));
        if (!number) {
            contents.error =
                link::translated("parameters", "%1: %2").arg(where, NotANumberText(valueText));
            return contents;
        }
        // A number too large to parse becomes infinity, which CheckParameterValue refuses as out
        // of range. The user then reads the accepted range and the number as written, not a
        // complaint that it is no number.
        const float value = number->outOfRange ? std::numeric_limits<float>::infinity()
                                               : number->value;
        if (!takeValue(contents, options, where, *index, value, written, number->whole)) {
            return contents;
        }
    }
    // True only when there was no line at all. A file of blank lines gets past this and is told
    // that all its parameters are missing.
    if (lineNumber == 0) {
        contents.error = link::translated("parameters", "the file is empty.");
        return contents;
    }
    // The result can be dropped: when something is missing the error is already in contents, and
    // ok() reads it from there.
    checkAllNamed(contents, seenAt);
    return contents;
}

// Applies the rules of the text form to an array of objects, with entry numbers counted from 1 in
// place of line numbers.
SetFileContents readJson(const QByteArray& bytes, const SetFileOptions& options) {
    SetFileContents contents;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        contents.error = link::translated("parameters", "JSON: %1 at character %2.")
                             .arg(parseError.errorString())
                             .arg(parseError.offset);
        return contents;
    }
    // A single object at the top level is valid JSON and comes this far; it is refused here with
    // the expected form.
    if (!document.isArray()) {
        contents.error =
            link::translated("parameters", "JSON: an array of {\"name\", \"value\"} is expected.");
        return contents;
    }
    std::array<int, kParameterCount> seenAt{};
    const QJsonArray set = document.array();
    for (qsizetype n = 0; n < set.size(); ++n) {
        const QString where = link::translated("parameters", "Entry %1").arg(n + 1);
        // An element that is not an object turns into an empty one, so its name and value are
        // undefined and the test below refuses it.
        const QJsonObject entry = set.at(n).toObject();
        const QJsonValue nameValue = entry.value(QStringLiteral("name"));
        const QJsonValue value = entry.value(QStringLiteral("value"));
        if (!nameValue.isString() || !value.isDouble()) {
            contents.error =
                link::translated("parameters",
                                 "%1: an object with a text \"name\" and a number \"value\" is "
                                 "expected.")
                    .arg(where);
            return contents;
        }
        const std::optional<int> index = ParameterIndexOf(nameValue.toString());
        if (!index) {
            contents.error = link::translated("parameters", "%1: \"%2\" is not a parameter name.")
                                 .arg(where, QuotedText(nameValue.toString()));
            return contents;
        }
        if (!firstNaming(contents, where, *index, QT_TRANSLATE_NOOP("parameters", "entry %1"),
                         static_cast<int>(n + 1), seenAt)) {
            return contents;
        }
        const QJsonValue reg = entry.value(QStringLiteral("register"));
        // The register is optional, and only an absent one is skipped. A null or a text counts as
        // -1 and is compared like any other number, so it does not pass for absent.
        if (!reg.isUndefined() && reg.toDouble(-1.0) != StoredRegister(*index)) {
            contents.error = link::translated("parameters", "%1: %2 is register %3, not %4.")
                                 .arg(where, ParameterCaption(*index))
                                 .arg(StoredRegister(*index))
                                 .arg(reg.toVariant().toString());
            return contents;
        }
        const double number = value.toDouble();
        // Beyond the Single range the conversion is undefined: such a number is out of range.
        const float single = std::fabs(number) <= std::numeric_limits<float>::max()
                                 ? static_cast<float>(number)
                                 : std::numeric_limits<float>::infinity();
        // JSON gives the number as a double: a fraction a double holds is not whole.
        if (!takeValue(contents, options, where, *index, single,
                       QString::number(number, 'g', QLocale::FloatingPointShortest),
                       std::trunc(number) == number)) {
            return contents;
        }
    }
    checkAllNamed(contents, seenAt);
    return contents;
}

// Leaves the splitting to ParseParameterFile and uses only its numbers, their texts and whether
// those were whole. Names are not looked at, but each value still passes the same range and
// register checks as in the other forms.
SetFileContents readByPosition(const QByteArray& bytes, const SetFileOptions& options) {
    SetFileContents contents;
    const ParameterFileContents parsed = ParseParameterFile(bytes);
    if (!parsed.ok()) {
        contents.error = parsed.error;
        return contents;
    }
    for (int i = 0; i < kParameterCount; ++i) {
        if (!takeValue(contents, options, link::translated("parameters", "Line %1").arg(i + 1), i,
                       parsed.values[i], parsed.valueTexts[i], parsed.wholeTexts[i])) {
            return contents;
        }
    }
    return contents;
}

// Goes by the first character that is not JSON white space. "{" counts as well, so that a lone
// object gets the JSON message and not one about a "name = value" line. An empty or blank file is
// left to the text reader.
bool looksLikeJson(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '[' || c == '{';
    }
    return false;
}

}  // namespace

QString ParameterSetSizeError(const QByteArray& bytes) {
    // Stops the build if the constant moves away from 1048576 bytes while the sentence below still
    // says 1 MiB.
    static_assert(kMostParameterFileBytes == 1 << 20, "the text names the limit");
    // A file of exactly the limit passes; this is why reading one byte more than the limit is
    // enough to notice a larger one.
    if (bytes.size() <= kMostParameterFileBytes) return {};
    return link::translated("parameters", "more than 1 MiB; that is no parameter file.");
}

SetFileContents ReadParameterSetFile(const QByteArray& bytes, const SetFileOptions& options) {
    // Decided before anything looks at the content: the bytes go on as they are, byte-order mark
    // included, and JSON is not recognised in this mode.
    if (options.byPosition) return readByPosition(bytes, options);
    // A file saved by Notepad starts with a byte-order mark, as the windows' reader knows.
    const QByteArray text = WithoutByteOrderMark(bytes);
    // The mark has to be gone by now, or its first byte would be taken for the start of a text
    // file and JSON behind it would be missed.
    if (looksLikeJson(text)) return readJson(text, options);
    return readNamedText(text, options);
}

}  // namespace veltrane::parameters
