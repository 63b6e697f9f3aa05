#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "parameters/app_state.h"

namespace veltrane::parameters {

// No parameter file is this big. The windows read a file up to here (a larger one still has
// its first lines read, and a wrongly chosen huge file is not read whole); the command line
// refuses a larger one.
inline constexpr qint64 kMostParameterFileBytes = 1 << 20;

// A parameter file is sixteen lines in DriveParameters order, each
//   <name as held> "=" <" " or "-"> <number> " " CR LF
// for example "Proportional Gain = 1000 \r\n". Numbers are written in the general format
// of Single (up to 7 significant digits) with "." as the decimal separator; files written
// with "," load as well. Lines are taken by position: line i gives entry i its name and
// value whatever the name says. Lines after the sixteenth are not read.

// Notepad starts a UTF-8 file with a byte-order mark (EF BB BF). A mark means something only
// there: the readers drop one at the start of a file, and anywhere else U+FEFF is a
// character of a name like any other, kept as written. A writer whose first name starts
// with the mark's bytes writes a mark before it, so that the name reads back whole.
inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// The file without the mark at its start, if it has one.
QByteArray WithoutByteOrderMark(const QByteArray& bytes);

// The next line of a file and where the one after it starts. A line ends at CR LF as
// written, or at a lone LF or CR as editors on other systems leave them; CRs right before
// an LF belong to that line end (CR CR LF is one line end, not a line and an empty one).
struct FileLine {
    QByteArrayView text;
    qsizetype next = 0;
};
std::optional<FileLine> NextFileLine(const QByteArray& bytes, qsizetype from);

// " 1000", " 2.5", "-3": the sign position and the number, without the closing blank.
QString FormatParameterValue(float value);

// One line of a parameter file, CR LF included: "Proportional Gain = 1000 \r\n". Each file
// kind encodes it in its own code page.
QString FormatParameterLine(const QString& name, float value);

// A "name = value" line split at its first "=", everything as written: what both readers of
// parameter files start from. nullopt when the line has no "=".
struct NameValueSplit {
    QByteArrayView name;   // before the first "="
    QByteArrayView value;  // after it, up to a second "=" or the line's end
    bool secondEquals = false;
};
std::optional<NameValueSplit> SplitNameValue(QByteArrayView line);

// A text from a file as a message quotes it: whole up to kMostQuotedCharacters, otherwise its
// start and its length, "1000000000000000000000000000000000000000… (100000 characters)", so
// that one bad line makes one readable message whatever its length.
inline constexpr qsizetype kMostQuotedCharacters = 40;
QString QuotedText(const QString& text);

// Why the value text of a line (blanks around it removed) is no number, after "Line 5: ":
// "there is no value after "="." or ""abc" is not a number."
QString NotANumberText(QByteArrayView valueText);

// The whole file, in the system's 8-bit code page.
QByteArray FormatParameterFile(const std::array<QString, kParameterCount>& names,
                               const std::array<float, kParameterCount>& values);

// A number as the file holds it: blanks around it, an optional sign, "." or "," as the
// decimal separator, an optional exponent. nullopt when the text is not a number.
struct ParsedNumber {
    float value = 0.0F;
    bool outOfRange = false;  // a number, but too large for Single
    // The text is a whole number exactly, as written ("1001", "1001.0", "1.001e3"), whatever
    // Single makes of it ("1001.00001" is not, though its Single is 1001).
    bool whole = true;
};
std::optional<ParsedNumber> ParseParameterNumber(QByteArrayView text);

// The lines of a parameter file, read one at a time from the start: each is split at its
// first "=" into the name as written and the number after it (up to a second "=" or the
// line's end). The sixteen-line file of the main window and the fifteen-line file of the
// configuration table share it.
struct ParameterLine {
    QByteArrayView name;       // before the first "=", blanks included
    QByteArrayView valueText;  // the value as written, blanks around it removed
    ParsedNumber number;
};

class ParameterLineReader {
public:
    // lineCount: how many lines a whole file of this kind has, for the messages.
    ParameterLineReader(const QByteArray& bytes, int lineCount);
    // The next line; nullopt when it is missing, has no "=" or its value is not a number,
    // and error() then says so ("Line 5: ...").
    std::optional<ParameterLine> next();
    // The number of the line next() read last, from 1.
    int lineNumber() const { return m_lineNumber; }
    const QString& error() const { return m_error; }

private:
    const QByteArray& m_bytes;
    int m_lineCount;
    qsizetype m_pos = 0;
    int m_lineNumber = 0;
    QString m_error;
};

struct ParameterFileContents {
    std::array<QString, kParameterCount> names;
    std::array<float, kParameterCount> values{};
    // Each value as written (as a message quotes it), and whether that text is a whole number
    // exactly (ParsedNumber::whole).
    std::array<QString, kParameterCount> valueTexts;
    std::array<bool, kParameterCount> wholeTexts{};
    // Empty when all sixteen lines are good; otherwise "Line 5: ..." about the first bad
    // line, and names and values are not to be used.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads and checks all sixteen lines. A line is bad when it is missing, has no "=", its
// value is not a number, or its value cannot be sent to its register (outside 0..65535
// after scaling: the current x 1024).
ParameterFileContents ParseParameterFile(const QByteArray& bytes);

// The check before "Save as": the index of the first entry whose name is empty once
// blanks are removed, or whose value is not a finite number; nullopt when all are good.
std::optional<int> FirstBadEntry(const std::array<QString, kParameterCount>& names,
                                 const std::array<float, kParameterCount>& values);

}  // namespace veltrane::parameters
