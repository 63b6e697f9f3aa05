#include "parameters/parameter_file_format.h"

#include "link/translation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <QStringDecoder>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "parameters/windows_code_page.h"
#endif

#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

// Names in the local 8-bit code page, every byte kept: a U+FEFF that starts a name is part
// of it, and on Windows the conversion goes straight to the system with explicit lengths,
// because Qt's own drops a trailing NUL byte there.
QString fromLocalBytes(QByteArrayView bytes) {
#ifdef Q_OS_WIN
    return FromCodePage(CP_ACP, bytes);
#else
    // ConvertInitialBom keeps a leading U+FEFF as a character, where the decoder would otherwise
    // drop it.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
#endif
}

// Must use the same code page as fromLocalBytes, or names with characters outside ASCII would not
// read back.
QByteArray toLocalBytes(const QString& text) {
#ifdef Q_OS_WIN
    return ToCodePage(CP_ACP, text);
#else
    return text.toLocal8Bit();
#endif
}

// Just space and tab: another control character stays in the text and makes ParseParameterNumber
// reject it.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns a view into the same bytes. In "  5 " first stops at 2 and last at 3, giving "5"; in a
// text of blanks first reaches last and the result is empty.
QByteArrayView trimBlanks(QByteArrayView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.sliced(first, last - first);
}

QString missingLine(int lineNumber, int lineCount) {
    if (lineNumber == 1)
        return link::translated("parameters", "Line 1: missing; the file is empty.");
    return link::translated("parameters",
                            "Line %1: missing; the file has only %2 lines and a parameter file "
                            "has %3.")
        .arg(lineNumber)
        .arg(lineNumber - 1)
        .arg(lineCount);
}

QString outOfRange(int index, int lineNumber, const QString& written, std::optional<float> value) {
    QString text = link::translated("parameters",
                                    "Line %1: %2 cannot be sent to the drive: register %3 takes 0 "
                                    "to 65535")
                       .arg(lineNumber)
                       .arg(written)
                       .arg(StoredRegister(index));
    if (value && kStoredParameters[index].encoding == Encoding::Amperes1024) {
        text +=
            link::translated("parameters", ", and %1 x 1024 is %2")
                .arg(written, QString::number(static_cast<double>(AmpsToCounts(*value)), 'g', 7));
    }
    return text + QLatin1Char('.');
}

}  // namespace

std::optional<FileLine> NextFileLine(const QByteArray& bytes, qsizetype from) {
    if (from >= bytes.size()) return std::nullopt;
    qsizetype end = from;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    // CRs right before an LF end the line with it: a CR LF file that went through a text-mode
    // write once more has CR CR LF, and both readers take that as one line end.
    qsizetype afterReturns = end;
    while (afterReturns < bytes.size() && bytes[afterReturns] == '\r') ++afterReturns;
    qsizetype next = end;
    if (afterReturns < bytes.size() && bytes[afterReturns] == '\n') {
        next = afterReturns + 1;
    } else if (next < bytes.size()) {
        ++next;  // a lone CR or LF
    }
    return FileLine{QByteArrayView(bytes).sliced(from, end - from), next};
}


// From 1e7 up the general format turns to an exponent: 12345678 becomes " 1.234568e+07", a form
// ParseParameterNumber reads.
QString FormatParameterValue(float value) {
    // -0 is written as 0.
    if (value == 0.0F) value = 0.0F;
    const bool negative = value < 0.0F;
    // QString::number uses "." whatever the user's locale is.
    const QString digits = QString::number(static_cast<double>(negative ? -value : value), 'g', 7);
    return (negative ? QLatin1Char('-') : QLatin1Char(' ')) + digits;
}

// Drops one mark at most. A second one stays as the start of the first name, which
// FormatParameterFile relies on when it puts a mark in front.
QByteArray WithoutByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith(kUtf8Mark) ? bytes.sliced(qstrlen(kUtf8Mark)) : bytes;
}

QString FormatParameterLine(const QString& name, float value) {
    return name + QLatin1Char('=') + FormatParameterValue(value) + QStringLiteral(" \r\n");
}

std::optional<NameValueSplit> SplitNameValue(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) return std::nullopt;
    NameValueSplit split{line.first(equals), line.sliced(equals + 1)};
    const qsizetype secondEquals = split.value.indexOf('=');
    if (secondEquals >= 0) {
        split.value = split.value.first(secondEquals);
        split.secondEquals = true;
    }
    return split;
}

QString QuotedText(const QString& text) {
    if (text.size() <= kMostQuotedCharacters) return text;
    return text.first(kMostQuotedCharacters) +
           link::translated("parameters", "… (%1 characters)").arg(text.size());
}

QString NotANumberText(QByteArrayView valueText) {
    if (valueText.isEmpty())
        return link::translated("parameters", "there is no value after \"=\".");
    return link::translated("parameters", "\"%1\" is not a number.")
        .arg(QuotedText(QString::fromLocal8Bit(valueText)));
}

QByteArray FormatParameterFile(const std::array<QString, kParameterCount>& names,
                               const std::array<float, kParameterCount>& values) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QByteArray bytes;
    for (int i = 0; i < kParameterCount; ++i) {
        bytes += toLocalBytes(FormatParameterLine(names[i], values[i]));
    }
    // A first name whose bytes are those of a mark (U+FEFF in UTF-8; "ï»¿" in Windows-1252)
    // goes after a mark of the file's own, or the reader would take its start for one.
    if (bytes.startsWith(kUtf8Mark)) bytes.prepend(kUtf8Mark);
    return bytes;
}

std::optional<ParsedNumber> ParseParameterNumber(QByteArrayView text) {
    const QByteArrayView number = trimBlanks(text);
    // Checked by hand so that only plain decimal numbers pass ("nan", "inf" and hex do not).
    std::string plain;
    qsizetype pos = 0;
    if (pos < number.size() && (number[pos] == '+' || number[pos] == '-')) {
        if (number[pos] == '-') plain += '-';
        ++pos;
    }
    // The digits as written, with how many of them come before the separator, and the
    // exponent: they tell exactly whether the text is a whole number, where a Single does
    // not (1001.00001 is held as 1001).
    std::string digits;
    qsizetype digitsBefore = 0;
    long long exponent = 0;
    bool separator = false;
    for (; pos < number.size(); ++pos) {
        const char c = number[pos];
        if (isDigit(c)) {
            plain += c;
            digits += c;
            if (!separator) ++digitsBefore;
        } else if ((c == '.' || c == ',') && !separator) {
            // Files written under a locale with a decimal comma say "2,5".
            plain += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (pos < number.size() && (number[pos] == 'e' || number[pos] == 'E')) {
        plain += 'e';
        ++pos;
        bool negative = false;
        if (pos < number.size() && (number[pos] == '+' || number[pos] == '-')) {
            negative = number[pos] == '-';
            plain += number[pos];
            ++pos;
        }
        int exponentDigits = 0;
        // Past a billion the exponent moves the point beyond any text of a megabyte.
        constexpr long long kFarEnough = 1'000'000'000;
        for (; pos < number.size() && isDigit(number[pos]); ++pos) {
            plain += number[pos];
            ++exponentDigits;
            exponent = std::min(kFarEnough, exponent * 10 + (number[pos] - '0'));
        }
        if (exponentDigits == 0) return std::nullopt;
        if (negative) exponent = -exponent;
    }
    if (pos != number.size()) return std::nullopt;

    bool whole = true;
    const long long point = static_cast<long long>(digitsBefore) + exponent;
    for (auto i = static_cast<std::size_t>(std::max(point, 0LL)); i < digits.size(); ++i) {
        if (digits[i] != '0') whole = false;
    }

    ParsedNumber parsed;
    parsed.whole = whole;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto single = std::from_chars(first, last, parsed.value);
    if (single.ec == std::errc::result_out_of_range) {
        // Too large for Single, or so small that it is 0.
        double wide = 0.0;
        const auto widened = std::from_chars(first, last, wide);
        if (widened.ec == std::errc() && std::fabs(wide) < 1.0) {
            parsed.value = static_cast<float>(wide);
        } else {
            parsed.outOfRange = true;
        }
    } else if (single.ec != std::errc()) {
        return std::nullopt;
    }
    return parsed;
}

// Keeps a reference to bytes, not a copy: the array must outlive the reader, so a temporary must
// not be passed.
ParameterLineReader::ParameterLineReader(const QByteArray& bytes, int lineCount)
    : m_bytes(bytes), m_lineCount(lineCount) {}

std::optional<ParameterLine> ParameterLineReader::next() {
    ++m_lineNumber;
    const std::optional<FileLine> line = NextFileLine(m_bytes, m_pos);
    if (!line) {
        m_error = missingLine(m_lineNumber, m_lineCount);
        return std::nullopt;
    }
    m_pos = line->next;

    const std::optional<NameValueSplit> split = SplitNameValue(line->text);
    if (!split) {
        m_error = link::translated("parameters",
                                   "Line %1: there is no \"=\" between the name and the value.")
                      .arg(m_lineNumber);
        return std::nullopt;
    }
    // The windows' rule: the value runs to a second "=" and what follows it is not read; only
    // blanks and tabs around the value are dropped, the name stays exactly as written.
    const QByteArrayView valueText = trimBlanks(split->value);
    const std::optional<ParsedNumber> number = ParseParameterNumber(valueText);
    if (!number) {
        m_error = link::translated("parameters", "Line %1: %2")
                      .arg(m_lineNumber)
                      .arg(NotANumberText(valueText));
        return std::nullopt;
    }
    return ParameterLine{split->name, valueText, *number};
}

ParameterFileContents ParseParameterFile(const QByteArray& bytes) {
    ParameterFileContents contents;
    const QByteArray text = WithoutByteOrderMark(bytes);
    ParameterLineReader reader(text, kParameterCount);
    // A U+FEFF that starts a name is part of it; only the file's own mark is dropped.
    for (int i = 0; i < kParameterCount; ++i) {
        const std::optional<ParameterLine> line = reader.next();
        if (!line) {
            contents.error = reader.error();
            return contents;
        }
        const QString written = QuotedText(QString::fromLocal8Bit(line->valueText));
        if (line->number.outOfRange) {
            contents.error = outOfRange(i, reader.lineNumber(), written, std::nullopt);
            return contents;
        }
        if (!EncodeStoredValue(i, line->number.value)) {
            contents.error = outOfRange(i, reader.lineNumber(), written, line->number.value);
            return contents;
        }
        // The name exactly as written, blanks included.
        contents.names[i] = fromLocalBytes(line->name);
        contents.values[i] = line->number.value;
        contents.valueTexts[i] = written;
        contents.wholeTexts[i] = line->number.whole;
    }
    return contents;
}

std::optional<int> FirstBadEntry(const std::array<QString, kParameterCount>& names,
                                 const std::array<float, kParameterCount>& values) {
    for (int i = 0; i < kParameterCount; ++i) {
        // Starts as true so that a name without characters counts as blank. Just the space
        // character is blank here; a tab makes the name good.
        bool blankName = true;
        for (const QChar c : names[i]) {
            if (c != QLatin1Char(' ')) {
                blankName = false;
                break;
            }
        }
        // NaN and infinities are refused too, since ParseParameterNumber would not read them back.
        if (blankName || !std::isfinite(values[i])) return i;
    }
    return std::nullopt;
}

}  // namespace veltrane::parameters
