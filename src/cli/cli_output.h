#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include "link/link_listener.h"
#include "link/progress.h"

namespace veltrane::cli {

// Standard output and standard error of a run. Data goes to out; errors, notes and progress
// to err.
class CliOutput {
public:
    CliOutput(QIODevice& out, QIODevice& err, bool errIsTerminal, bool quiet)
        : m_out(out), m_err(err), m_errIsTerminal(errIsTerminal), m_quiet(quiet) {}

    // Text on standard output, UTF-8, written at once. False when standard output did not
    // take it all (a full disk, a closed pipe); from then on outFailed() holds and nothing
    // more is written there.
    bool print(const QString& text);
    bool printBytes(const QByteArray& bytes);
    bool outFailed() const { return m_outFailed; }
    // Why standard output failed: "No space left on device".
    QString outError() const { return m_outError; }
    // "veltrane-cli: <text>" on standard error, one line.
    void error(const QString& text);
    // Every error told so far, in order (for the run's result, fleet_report.h).
    const QStringList& errors() const { return m_errors; }
    // A note on standard error unless --quiet.
    void note(const QString& text);
    // "veltrane-cli: warning: ..." on standard error, also with --quiet; not an error.
    void warning(const QString& text);
    // "veltrane-cli: <text>" on standard error, also with --quiet; neither an error nor a
    // warning: figures the user asked for (--stats).
    void figures(const QString& text);
    // Lines on standard error as they are, also with --quiet: a command's closing figures
    // (watch's summary), which are its result as much as standard output is.
    void summary(const QString& lines);

    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool quiet() const { return m_quiet; }
    // Progress lines go to a terminal only, and not with --quiet.
    bool showsProgress() const { return m_errIsTerminal && !m_quiet; }
    // Overwrites the progress line in place; an empty text removes it.
    void progress(const QString& text);

private:
    void clearProgressLine();
    void writeErr(const QByteArray& bytes);

    QIODevice& m_out;
    QIODevice& m_err;
    bool m_errIsTerminal;
    bool m_quiet;
    bool m_progressShown = false;
    bool m_outFailed = false;
    QString m_outError;
    QStringList m_errors;
};

// Writes bytes to path as parameters::WriteWholeFile does (a regular file is replaced only
// once the new one is whole on the disk, a device or a FIFO is written as it is); on failure
// one line on standard error, "cannot write PATH: why", and false. "-" is standard output.
bool SaveFile(CliOutput& output, const QString& path, const QByteArray& bytes);

// Whether path can be written, checked before the drive is touched: empty when it can,
// otherwise why not. Nothing is left behind.
QString CheckWritable(const QString& path);

// A usage error: text and "(see veltrane-cli --help)", one line on standard error; returns
// kExitUsage.
int UsageError(CliOutput& output, const QString& text);

// Writes the link's progress to standard error.
class ProgressPrinter final : public link::ProgressListener {
public:
    explicit ProgressPrinter(CliOutput& output) : m_output(output) {}
    void progressChanged(const QString& text) override { m_output.progress(text); }

private:
    CliOutput& m_output;
};

}  // namespace veltrane::cli
