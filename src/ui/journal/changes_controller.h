#pragma once

#include "parameters/change_journal.h"
#include "ui/journal/changes_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::journal {

// Texts of the "Changes" window.
QString changesCaption();
// The tail of what Revert says: it commits nothing.
QString notCommittedText();

// The "Changes" window: the journal of every write the drive acknowledged since the port
// was opened, with Revert and Copy.
//
// Revert writes back, in register-set order, each of the sixteen stored parameters whose
// value differs from the one read at connect, reads each back into DriveParameters and
// commits nothing. It runs only while no tool window is open (the one-tool-window rule), and
// never in the middle of another transaction: asked for while the link is busy, it waits
// (DriveLink::whenIdle) and runs once the link is free.
class ChangesController : private NotCopied {
public:
    ChangesController(UiContext ctx, parameters::ChangeJournal& journal, ChangesView& view);
    ~ChangesController();

    // The journal changed: the lines and Revert's state follow. New lines are appended, so
    // a write costs the same however long the journal has grown.
    void refresh();
    void Revert();
    void Copy();

private:
    enum HeldEvent : int { kHeldRevert };

    void runRevert();
    void tell(const QString& text, const QString& title, ui::MessageIcon icon);

    UiContext m_ctx;
    parameters::ChangeJournal& m_journal;
    ChangesView& m_view;
    HeldEvents m_held{m_ctx.link};
    std::size_t m_shown = 0;  // journal lines the view shows
};

}  // namespace veltrane::ui::journal
