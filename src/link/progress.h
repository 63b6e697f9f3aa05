#pragma once

#include <QString>

namespace veltrane::link {

// Told what a multi-step drive command is doing: the main window's status bar shows it, the
// command line writes it to standard error.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    // "Reading parameters 5/16", "Committing to EEPROM"; empty once the command has ended.
    virtual void progressChanged(const QString& text) = 0;
};

// Where the drive commands report their progress. Reporting never touches the line and never
// waits; with no listener it costs a string.
class Progress {
public:
    void setListener(ProgressListener* listener) { m_listener = listener; }

    // "what done/total", for example report("Writing", 7, 17) gives "Writing 7/17".
    void report(const QString& what, int done, int total) {
        report(QStringLiteral("%1 %2/%3").arg(what).arg(done).arg(total));
    }
    void report(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        if (m_listener != nullptr) m_listener->progressChanged(m_text);
    }
    void clear() { report(QString()); }
    const QString& text() const { return m_text; }

    // Clears the report when a command ends, whichever way it ends.
    class Scope {
    public:
        explicit Scope(Progress& progress) : m_progress(progress) {}
        ~Scope() { m_progress.clear(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Progress& m_progress;
    };

private:
    ProgressListener* m_listener = nullptr;
    QString m_text;
};

}  // namespace veltrane::link
