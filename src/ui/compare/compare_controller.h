#pragma once

#include <functional>
#include <optional>

#include "parameters/change_journal.h"
#include "parameters/set_comparison.h"
#include "ui/compare/compare_view.h"
#include "ui/toolkit/file_dialogs.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::compare {

// Texts of the "Compare" window.
QString compareCaption();
QString driveNowName();
QString atConnectName();
QString factoryName();
// Beside a "Drive now" value the drive did not take: what it holds (" (drive: 100)").
QString notOnDriveNote(std::uint16_t held, int index);
QString noConnectSetText();
// The line under the table: "The two sets hold the same 16 values." or "3 of 16 parameters
// differ.", the count the register map's.
QString comparisonSummary(int differing);
// What a set is called over its column: "Drive now", "At connect", "Factory", or for a file
// fileName.
QString headingOf(SetSource source, const QString& fileName);

// The "Compare" window: the stored parameters of two sets side by side, the differing ones
// marked, with Copy. It only reads: nothing is ever written to the drive from it. "Read again"
// reads the drive's set afresh through readSet (the main window's whole-set read, which
// reports its own failure) and compares anew; asked for while the link is busy it waits for
// the link to be idle (DriveLink::whenIdle) and reads once.
class CompareController {
public:
    CompareController(UiContext ctx, const parameters::ChangeJournal& journal, FileDialogs& dialogs,
                      std::function<bool()> readSet, CompareView& view);

    // A box's choice. A file is asked for at once, or, chosen while the link is busy, once
    // it is idle (the dialog's events must not run inside a transaction's wait); Cancel, or a
    // file that cannot be read (said in a message), keeps the choice before.
    void chooseFirst(SetSource source);
    void chooseSecond(SetSource source);
    void ReadAgain();
    void Copy();
    // The drive's set or the port changed: the table follows.
    void refresh();

    SetSource first() const { return m_first; }
    SetSource second() const { return m_second; }

private:
    enum HeldEvent : int { kHeldReadAgain, kHeldFirstFile, kHeldSecondFile };

    bool choose(SetSource& side, SetSource source, std::optional<parameters::ParameterSet>& file,
                QString& fileName);
    std::optional<parameters::ParameterSet> setOf(
        SetSource source, const std::optional<parameters::ParameterSet>& file) const;
    void runReadAgain();
    // The two sets side by side; none while a side has no set.
    std::optional<std::vector<parameters::ComparedParameter>> compared() const;

    UiContext m_ctx;
    const parameters::ChangeJournal& m_journal;
    FileDialogs& m_dialogs;
    std::function<bool()> m_readSet;
    CompareView& m_view;
    HeldEvents m_held{m_ctx.link};
    SetSource m_first = SetSource::AtConnect;
    SetSource m_second = SetSource::DriveNow;
    // Each side's file, when it shows one.
    std::optional<parameters::ParameterSet> m_firstFile;
    std::optional<parameters::ParameterSet> m_secondFile;
    QString m_firstFileName;
    QString m_secondFileName;
    std::vector<parameters::ComparedParameter> m_rows;
    QString m_firstHeading;
    QString m_secondHeading;
};

}  // namespace veltrane::ui::compare
