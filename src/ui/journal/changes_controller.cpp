/*
 * Keeps a view of the change journal up to date and carries out its copy and revert commands. The
 * journal's listener calls refresh, which uses the count of lines already shown to add just the
 * new ones. A revert waits while the link is busy, then checks the port and the tool windows, asks
 * the user, writes the plan back and reports the outcome.
 */
#include "ui/journal/changes_controller.h"
#include "ui/toolkit/window_texts.h"

#include "link/translation.h"
#include "parameters/journal_revert.h"
#include "parameters/register_map.h"

namespace veltrane::ui::journal {

using ui::Message;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

QString changesCaption() {
    return link::translated("ui_journal", "Changes");
}

// Starts in lower case because it is set inside other sentences: the revert question and the
// message after success.
QString notCommittedText() {
    return link::translated("ui_journal", "not committed to EEPROM: Save To Drive commits");
}

// The journal is kept by reference and used again in the destructor, so it must outlive the
// controller.
ChangesController::ChangesController(UiContext ctx, parameters::ChangeJournal& journal,
                                     ChangesView& view)
    : m_ctx(ctx), m_journal(journal), m_view(view) {
    m_journal.setChangeListener([this] { refresh(); });
    refresh();
}

ChangesController::~ChangesController() {
    // The listener captures `this`; left in place, the next journal change would call a destroyed
    // controller.
    m_journal.setChangeListener(nullptr);
}

void ChangesController::refresh() {
    const auto& all = m_journal.lines();
    // Fewer lines than shown: the journal started afresh.
    const std::size_t from = all.size() >= m_shown && m_shown > 0 ? m_shown : 0;
    QStringList lines;
    for (std::size_t i = from; i < all.size(); ++i)
        lines.push_back(parameters::journalLineText(all[i]));
    if (from == 0) {
        m_view.showLines(lines);
    } else if (!lines.isEmpty()) {
        m_view.appendLines(lines);
    }
    m_shown = all.size();
    // Set even when no line was added.
    m_view.setMarked(m_journal.linesNotInEeprom());
    m_view.setRevertEnabled(!m_journal.revertPlan().empty());
}

void ChangesController::Copy() {
    // A copy for a report or a support request reads the same in every language.
    const link::SourceTexts english;
    m_view.copyToClipboard(m_journal.text());
}

void ChangesController::Revert() {
    if (m_ctx.link.isBusy()) {
        // The port and the tool windows are checked in runRevert, not here, because either may
        // change while the command is held.
        m_held.hold(kHeldRevert, [this] { runRevert(); });
        return;
    }
    runRevert();
}

void ChangesController::tell(const QString& text, const QString& title, MessageIcon icon) {
    m_ctx.messages.show(Message(text, title, MessageButtons::Ok, icon));
}

void ChangesController::runRevert() {
    if (!m_ctx.link.port().isOpen()) {
        return tell(toolkitText(kConfigureComFirst), toolkitText(kComError), MessageIcon::None);
    }
    // A tool window holds its own copy of what it shows and writes on every change.
    if (m_ctx.windows.ToolWindowOpen)
        return tell(toolkitText(kShutOtherWindowFirst), toolkitText(kPromptTitle),
                    MessageIcon::None);
    // A copy taken before the question, so that what is written is exactly what the user was
    // shown.
    const std::vector<parameters::RevertStep> plan = m_journal.revertPlan();
    const int planned = static_cast<int>(plan.size());
    if (plan.empty()) {
        return tell(
            link::translated("ui_journal",
                             "Nothing to revert: the drive holds the values read at connect."),
            changesCaption(), MessageIcon::Information);
    }

    QStringList names;
    for (const parameters::RevertStep& step : plan)
        names.push_back(parameters::ParameterCaption(step.index));
    // Lives until the function returns, so the question, the writes and the closing message all
    // fall within one sequence.
    link::DriveLink::Sequence sequence(m_ctx.link);
    // Both texts go into one arg() call, so a "%2" inside a parameter's name would not be
    // replaced.
    const MessageAnswer answer = m_ctx.messages.show(
        Message(link::translated("ui_journal",
                                 "Write back the values read at connect for %n parameter(s): %1?\n"
                                 "(%2.)",
                                 nullptr, planned)
                    .arg(names.join(link::translated("ui_journal", ", ", "between names")),
                         notCommittedText()),
                changesCaption(), MessageButtons::YesNo, MessageIcon::Information));
    if (answer != MessageAnswer::Yes) return;

    const parameters::RevertResult result =
        parameters::RevertChanges(m_ctx.link, m_ctx.state, plan);
    // Done before the result is looked at: a revert that stopped halfway has already changed some
    // parameters.
    refresh();
    parameters::tellSetFollowers(m_ctx.state);
    switch (result.result) {
        case link::TxResult::Done:
            return tell(link::translated("ui_journal", "Reverted %n parameter(s), %1.", nullptr,
                                         result.reverted)
                            .arg(notCommittedText()),
                        changesCaption(), MessageIcon::Information);
        // Here %n is the planned number and %1 the number written: 2 of 5, say. After success %n
        // is the number written.
        case link::TxResult::GaveUp:
            return tell(link::translated("ui_journal",
                                         "Revert stopped after %1 of %n parameter(s): the drive "
                                         "did not answer. Check the connection.",
                                         nullptr, planned)
                            .arg(result.reverted),
                        changesCaption(), MessageIcon::Warning);
        case link::TxResult::Refused:
            return tell(
                toolkitText(kCommandFailedBusy).arg(link::translated("ui_journal", "Revert")),
                changesCaption(), MessageIcon::Warning);
    }
}

}  // namespace veltrane::ui::journal
