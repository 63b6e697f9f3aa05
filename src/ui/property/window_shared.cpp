/*
 * Gives the property window's controllers their common rules for running work, marking boxes and
 * reporting failures. User events enter through act(), which runs them at once or holds them until
 * the link is idle. The failed flag set by the two failure functions makes act() drop later events
 * as well as those already held.
 */
#include "ui/property/window_shared.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::property {

void WindowShared::act(std::function<void()> work) {
    if (!acting()) return;
    if (!busy()) return work();
    holdBack([this, work = std::move(work)] {
        if (acting()) work();
    });
}

void WindowShared::act(HeldEvents& held, int kind, std::function<void()> work) {
    if (!acting()) return;
    if (!busy()) return work();
    held.hold(kind, [this, work = std::move(work)] {
        if (acting()) work();
    });
}

void WindowShared::markBox(BoxId box, int parameter, std::optional<std::uint16_t> shown,
                           std::optional<Slider> slider) {
    // A box told of again replaces its earlier entry, so markAgain() compares only the word shown
    // last.
    const ShownWord& kept = m_shownWords
                                .insert_or_assign({static_cast<int>(box.array), box.index},
                                                  ShownWord{box, parameter, shown, slider})
                                .first->second;
    applyMark(kept);
}

void WindowShared::markAgain() {
    for (const auto& [key, shown] : m_shownWords) applyMark(shown);
}

void WindowShared::applyMark(const ShownWord& shown) {
    QString driveText;
    // Without another word on the drive, driveText stays empty, and that empty text is what
    // unmarks the box and its slider.
    if (const std::optional<std::uint16_t> held =
            parameters::DriveHoldsInstead(ctx.state, shown.parameter, shown.word)) {
        driveText = shown.parameter == parameters::entry::kUserCurrent ? currentText(*held)
                                                                       : QString::number(*held);
    }
    view.setBoxNotOnDrive(shown.box, driveText);
    if (shown.slider) view.setSliderNotOnDrive(*shown.slider, driveText);
}

// The box is corrected before the message is shown: with max 655, 700 becomes "655" and -3 becomes
// "0".
bool WindowShared::putBackIntoRange(BoxId box, double number, int max) {
    if (!(number < 0.0 || number > max)) return false;  // inside, or not a number: left as it is
    view.setBoxText(box, number < 0.0 ? QStringLiteral("0") : QString::number(max));
    tell(link::translated("ui_property", "Input should be:0~%1").arg(max), kAppTitle);
    return true;
}

TxResult WindowShared::read(std::uint16_t reg, std::uint16_t& value) {
    const link::TxReply step = ctx.link.read(reg);
    // After a failed read the caller's value is unchanged, so the result must be checked first.
    if (step.done()) value = step.word();
    return step;
}

void WindowShared::comError() {
    // Set before the message, so that an event arriving while it is shown no longer acts.
    failed = true;
    showCheckConnection(ctx.link, ctx.messages);
    view.disableWindow();
}

void WindowShared::sequenceFailed() {
    failed = true;
    showCheckConnection(ctx.link, ctx.messages);
    CloseAllowed = true;
    lamp(kLampIdle);
    view.disableWindow();
}

void WindowShared::tell(const QString& text, const QString& title) {
    ctx.messages.show(ui::Message(text, title));
}

}  // namespace veltrane::ui::property
