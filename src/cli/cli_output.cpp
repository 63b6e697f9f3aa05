#include "cli/cli_output.h"

#include <QSaveFile>

namespace veltrane::cli {

void CliOutput::print(const QString& text) {
    m_out.write(text.toUtf8());
}

void CliOutput::printBytes(const QByteArray& bytes) {
    m_out.write(bytes);
}

void CliOutput::error(const QString& text) {
    clearProgressLine();
    writeErr(QStringLiteral("veltrane-cli: %1\n").arg(text).toUtf8());
}

void CliOutput::note(const QString& text) {
    if (m_quiet) return;
    clearProgressLine();
    writeErr((text + QLatin1Char('\n')).toUtf8());
}

void CliOutput::progress(const QString& text) {
    if (!showsProgress()) return;
    if (text.isEmpty()) {
        clearProgressLine();
        return;
    }
    // Carriage return, the text, erase to the end of the line: the line is rewritten.
    writeErr("\r" + text.toUtf8() + "\x1b[K");
    m_progressShown = true;
}

void CliOutput::clearProgressLine() {
    if (!m_progressShown) return;
    writeErr("\r\x1b[K");
    m_progressShown = false;
}

void CliOutput::writeErr(const QByteArray& bytes) {
    m_err.write(bytes);
}

bool SaveFile(CliOutput& output, const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    output.error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

link::MessageAnswer CollectedMessages::show(const link::Message& message) {
    m_shown.push_back(message);
    // A command line never asks: the command's own option (--yes) has decided already.
    return message.buttons == link::MessageButtons::YesNo ? link::MessageAnswer::No
                                                          : link::MessageAnswer::Ok;
}

QString CollectedMessages::firstCheckFailure() const {
    for (const auto& message : m_shown) {
        if (message.text == QLatin1String("CRC failed!") ||
            message.text == QLatin1String("Receive Device Num failed!")) {
            return message.text;
        }
    }
    return {};
}

}  // namespace veltrane::cli
