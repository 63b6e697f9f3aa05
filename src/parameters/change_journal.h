#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QTime>

#include "link/write_listener.h"
#include "parameters/app_state.h"

namespace veltrane::parameters {

// What a journal line records.
enum class JournalKind {
    Write,           // one register write
    EepromCommit,    // register 12 = 1: the drive stores its parameters
    FactoryRestore,  // the commit that ends a factory restore
};

// One write the drive acknowledged.
struct JournalLine {
    QTime time;
    QString source;  // the window or command that made it
    std::uint16_t reg = 0;
    QString name;                         // the parameter's name, or what the register does
    std::optional<std::uint16_t> before;  // empty when the register was never read or written
    std::uint16_t after = 0;
    JournalKind kind = JournalKind::Write;
};

// What the status bar says of the stored parameters the drive holds in RAM only: "3 changes
// not in EEPROM", "1 change not in EEPROM".
QString notInEepromText(int count);

// "12:03:41  Property  register 32 User Set Micro Step: 8 -> 16"; a commit reads
// "12:05:10  Save To Drive  EEPROM commit".
QString journalLineText(const JournalLine& line);

// One parameter to put back: its DriveParameters entry, register and the value read at
// connect.
struct RevertStep {
    int index = 0;
    std::uint16_t reg = 0;
    std::uint16_t value = 0;
};

// The journal of changes: every write the drive acknowledged since the port was opened, fed
// by the link (DriveLink::setWriteListener), so that no window or command writes without its
// line. It also keeps the register values read at connect and the last value written to each
// register, from which it knows which of the sixteen stored parameters differ now. As the
// one place told of every acknowledged write, it also keeps the program's set
// (AppState::DriveParameters) at what the drive took: a stored parameter written by any
// window or command is the set's entry from then on.
class ChangeJournal final : public link::WriteListener {
public:
    explicit ChangeJournal(AppState& state);

    // Who is writing, asked at every acknowledged write ("Property", "Save To Drive").
    void setSourceNamer(std::function<QString()> namer) { m_source = std::move(namer); }
    // The time of day of a line; the system clock unless a test sets another.
    void setClock(std::function<QTime()> now) { m_now = std::move(now); }
    // Told after every change of the lines.
    void setChangeListener(std::function<void()> changed) { m_changed = std::move(changed); }
    // Told after every change of the lines too, for the main window's count of what is not
    // in the EEPROM (the "Changes" window has the listener above).
    void setEepromListener(std::function<void()> changed) { m_eepromChanged = std::move(changed); }

    // The port opened and the set was read: the journal starts empty. read holds the
    // sixteen register words as read, in DriveParameters order; an entry the read did not
    // reach is taken from DriveParameters as a whole-set write would send it.
    void start(const std::array<std::optional<std::uint16_t>, kParameterCount>& read);
    bool started() const { return m_started; }
    // The port the lines were written on, as the windows name it ("plant-7 — tcp://...");
    // the text's first line when set: "Port plant-7 — tcp://127.0.0.1:4711".
    void setPortTitle(const QString& title) { m_portTitle = title; }
    const QString& portTitle() const { return m_portTitle; }
    // The sixteen register words read at connect, in DriveParameters order (after start).
    const std::array<std::uint16_t, kParameterCount>& readAtConnect() const { return m_atConnect; }

    // Held by whoever restores the factory settings, for as long as the restore runs: the
    // commit that ends it is journaled as the restore, not as a plain commit.
    class FactoryRestore {
    public:
        explicit FactoryRestore(ChangeJournal& journal);
        ~FactoryRestore();
        FactoryRestore(const FactoryRestore&) = delete;
        FactoryRestore& operator=(const FactoryRestore&) = delete;

    private:
        ChangeJournal& m_journal;
    };

    void acknowledged(std::uint16_t reg, std::uint16_t value) override;
    // The set may now hold what the drive did not take: the listeners are told.
    void notTaken(std::uint16_t reg, std::uint16_t value) override;
    // The program's set changed without a write (a file was loaded): the listeners are told.
    void setChanged() { told(); }
    // A stored register read from the drive before anything was written to it (the command
    // line reads no whole set): its value is taken as what the EEPROM holds, as the connect
    // read is.
    void readBeforeWriting(std::uint16_t reg, std::uint16_t value);
    // A stored register read from the drive: what it holds now is what it confirmed (the
    // set itself stays as it is); a register not known before is taken as what the EEPROM
    // holds, as readBeforeWriting does. The listeners are told.
    void readAnswered(std::uint16_t reg, std::uint16_t value) override;

    const std::vector<JournalLine>& lines() const { return m_lines; }
    // The lines as text, one a line, for the clipboard, after the port's line (setPortTitle).
    QString text() const;
    // The stored parameters whose last written value differs from the one read at connect,
    // in register-set order.
    std::vector<RevertStep> revertPlan() const;

    // What a power-off would lose: the DriveParameters entries, in set order, whose value the
    // drive acknowledged last differs from the one its EEPROM holds. The EEPROM holds the
    // set read at connect until the drive acknowledges a commit (register 12 = 1, also the
    // one that ends a factory restore); from then on it holds what the drive held at that
    // commit. A commit the drive did not acknowledge changes nothing. Before start (the
    // command line, which reads no set) a register written and not committed counts, as
    // its EEPROM value is not known. A drive written by another program without a commit
    // cannot be known.
    std::vector<int> notInEeprom() const;
    // The journal lines (by index, oldest first) that wrote the values notInEeprom counts:
    // for each such parameter its last write. At most sixteen, however long the journal.
    std::vector<std::size_t> linesNotInEeprom() const;

private:
    AppState& m_state;
    std::function<QString()> m_source;
    std::function<QTime()> m_now;
    std::function<void()> m_changed;
    std::function<void()> m_eepromChanged;
    bool m_started = false;
    QString m_portTitle;
    std::array<std::uint16_t, kParameterCount> m_atConnect{};
    std::map<std::uint16_t, std::uint16_t> m_known;  // register -> value the drive now holds
    // What the EEPROM holds, per DriveParameters entry; empty when not known.
    std::array<std::optional<std::uint16_t>, kParameterCount> m_inEeprom{};
    // Per DriveParameters entry, the line of its last write since the last commit.
    std::array<std::optional<std::size_t>, kParameterCount> m_lastWrite{};
    std::vector<JournalLine> m_lines;
    int m_factoryRestores = 0;  // FactoryRestore scopes open

    void told();
};

}  // namespace veltrane::parameters
