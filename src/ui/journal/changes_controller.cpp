#include "ui/journal/changes_controller.h"
#include "ui/toolkit/window_texts.h"

#include "parameters/journal_revert.h"
#include "parameters/register_map.h"

namespace veltrane::ui::journal {

using ui::Message;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

ChangesController::ChangesController(UiContext ctx, parameters::ChangeJournal& journal,
                                     ChangesView& view)
    : m_ctx(ctx), m_journal(journal), m_view(view) {
    m_journal.setChangeListener([this] { refresh(); });
    refresh();
}

ChangesController::~ChangesController() {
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
    m_view.setMarked(m_journal.linesNotInEeprom());
    m_view.setRevertEnabled(!m_journal.revertPlan().empty());
}

void ChangesController::Copy() {
    m_view.copyToClipboard(m_journal.text());
}

void ChangesController::Revert() {
    if (m_ctx.link.isBusy()) {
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
        return tell(kConfigureComFirst, kComError, MessageIcon::None);
    }
    // A tool window holds its own copy of what it shows and writes on every change.
    if (m_ctx.windows.ToolWindowOpen)
        return tell(kShutOtherWindowFirst, kPromptTitle, MessageIcon::None);
    const std::vector<parameters::RevertStep> plan = m_journal.revertPlan();
    if (plan.empty()) {
        return tell(
            QStringLiteral("Nothing to revert: the drive holds the values read at connect."),
            kChangesCaption, MessageIcon::Information);
    }

    QStringList names;
    for (const parameters::RevertStep& step : plan)
        names.push_back(parameters::ParameterName(step.index));
    link::DriveLink::Sequence sequence(m_ctx.link);
    const MessageAnswer answer = m_ctx.messages.show(
        Message(QStringLiteral("Write back the values read at connect for %1 parameter(s): %2?\n"
                               "(%3.)")
                    .arg(plan.size())
                    .arg(names.join(QStringLiteral(", ")), kNotCommitted),
                kChangesCaption, MessageButtons::YesNo, MessageIcon::Information));
    if (answer != MessageAnswer::Yes) return;

    const parameters::RevertResult result =
        parameters::RevertChanges(m_ctx.link, m_ctx.state, plan);
    refresh();
    parameters::tellSetFollowers(m_ctx.state);
    switch (result.result) {
        case link::TxResult::Done:
            return tell(QStringLiteral("Reverted %1 parameter(s), %2.")
                            .arg(result.reverted)
                            .arg(kNotCommitted),
                        kChangesCaption, MessageIcon::Information);
        case link::TxResult::GaveUp:
            return tell(
                QStringLiteral("Revert stopped after %1 of %2 parameter(s): the drive did not "
                               "answer. Check the connection.")
                    .arg(result.reverted)
                    .arg(plan.size()),
                kChangesCaption, MessageIcon::Warning);
        case link::TxResult::Refused:
            return tell(kCommandFailedBusy.arg(QStringLiteral("Revert")), kChangesCaption,
                        MessageIcon::Warning);
    }
}

}  // namespace veltrane::ui::journal
