/*
 * Splits a run's output between a data stream, where a failed write counts, and a message stream,
 * where write results are not looked at. The first failure on the data stream is latched with its
 * reason, so a running command can poll for it and stop. Messages share the terminal with a
 * progress line that is redrawn in place, so they erase that line before they print. File saving
 * and usage errors report through the same object.
 */
#include "cli/cli_output.h"

#include "link/translation.h"

#include "cli/exit_codes.h"
#include "parameters/file_io.h"

namespace veltrane::cli {

bool CliOutput::print(const QString& text) {
    return printBytes(text.toUtf8());
}

bool CliOutput::printBytes(const QByteArray& bytes) {
    // Checked before the empty case: after a failure even an empty print answers false.
    if (m_outFailed) return false;
    if (bytes.isEmpty()) return true;
    // A short write counts as a failure, as does the -1 of a device error.
    if (m_out.write(bytes) == bytes.size()) return true;
    m_outFailed = true;
    m_outError = m_out.errorString();
    // A short write may leave no reason behind, and QIODevice then answers "Unknown error".
    if (m_outError.isEmpty() || m_outError == QLatin1String("Unknown error")) {
        m_outError = link::translated("cli", "not all of the output was taken");
    }
    return false;
}

void CliOutput::error(const QString& text) {
    m_errors << text;
    clearProgressLine();
    writeErr(QStringLiteral("veltrane-cli: %1\n").arg(text).toUtf8());
}

void CliOutput::note(const QString& text) {
    if (m_quiet) return;
    clearProgressLine();
    writeErr((text + QLatin1Char('\n')).toUtf8());
}

void CliOutput::warning(const QString& text) {
    clearProgressLine();
    writeErr(link::translated("cli", "veltrane-cli: warning: %1\n").arg(text).toUtf8());
}

void CliOutput::figures(const QString& text) {
    clearProgressLine();
    writeErr(QStringLiteral("veltrane-cli: %1\n").arg(text).toUtf8());
}

void CliOutput::summary(const QString& lines) {
    clearProgressLine();
    writeErr(lines.toUtf8());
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
    // A failure here prints no line; the reason waits in outError().
    if (path == QLatin1String("-")) return output.printBytes(bytes);
    const QString failed = parameters::WriteWholeFile(path, bytes);
    if (failed.isEmpty()) return true;
    output.error(link::translated("cli", "cannot write %1: %2").arg(path, failed));
    return false;
}

QString CheckWritable(const QString& path) {
    if (path == QLatin1String("-")) return {};
    return parameters::CheckFileWritable(path);
}

int UsageError(CliOutput& output, const QString& text) {
    output.error(text + link::translated("cli", " (see veltrane-cli --help)"));
    return kExitUsage;
}

}  // namespace veltrane::cli
