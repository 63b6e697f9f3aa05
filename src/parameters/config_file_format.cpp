#include "parameters/config_file_format.h"

#include "link/translation.h"

#include <optional>

#include <QStringDecoder>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "parameters/windows_code_page.h"
#endif

#include "parameters/parameter_file_format.h"

namespace veltrane::parameters {

namespace {

// Qt decodes GB18030 only through ICU, which the Windows build's Qt has not: there the
// system does it. A mark that starts a name stays U+FEFF.
QString decodeGb18030(QByteArrayView bytes) {
#ifdef Q_OS_WIN
    return FromCodePage(Gb18030CodePage(), bytes);
#else
    QStringDecoder gb18030(
        "GB18030", QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return gb18030.decode(bytes);
#endif
}

// The names as UTF-8 when every one of them is valid UTF-8, otherwise as GB18030. A U+FEFF
// that starts a name is part of it; only the file's own mark is dropped.
ConfigNames decodeNames(const std::array<QByteArrayView, kConfigRowCount>& raw) {
    constexpr auto kFlags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    ConfigNames names;
    QStringDecoder utf8(QStringDecoder::Utf8, kFlags);
    bool valid = true;
    for (int i = 0; i < kConfigRowCount && valid; ++i) {
        names[i] = utf8.decode(raw[i]);
        valid = !utf8.hasError();
    }
    if (valid) return names;
    for (int i = 0; i < kConfigRowCount; ++i) names[i] = decodeGb18030(raw[i]);
    return names;
}

}  // namespace

QByteArray FormatConfigFile(const ConfigNames& names, const ConfigValues& values) {
    // What scripts and other programs read stays English in every language.
    const link::SourceTexts english;
    QByteArray bytes;
    if (names[0].startsWith(QChar(0xFEFF))) bytes += kUtf8Mark;
    for (int i = 0; i < kConfigRowCount; ++i)
        bytes += FormatParameterLine(names[i], values[i]).toUtf8();
    return bytes;
}

ConfigFileContents ParseConfigFile(const QByteArray& bytes) {
    ConfigFileContents contents;
    const QByteArray text = WithoutByteOrderMark(bytes);
    ParameterLineReader reader(text, kConfigRowCount);
    std::array<QByteArrayView, kConfigRowCount> rawNames;
    for (int i = 0; i < kConfigRowCount; ++i) {
        const std::optional<ParameterLine> line = reader.next();
        if (!line) {
            contents.error = reader.error();
            return contents;
        }
        if (line->number.outOfRange) {
            contents.error = link::translated("parameters", "Line %1: %2 is too large a number.")
                                 .arg(reader.lineNumber())
                                 .arg(QString::fromUtf8(line->valueText));
            return contents;
        }
        rawNames[i] = line->name;
        contents.values[i] = line->number.value;
    }
    contents.names = decodeNames(rawNames);
    return contents;
}

}  // namespace veltrane::parameters
