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

bool WindowShared::putBackIntoRange(BoxId box, double number, int max) {
    if (!(number < 0.0 || number > max)) return false;  // inside, or not a number: left as it is
    view.setBoxText(box, number < 0.0 ? QStringLiteral("0") : QString::number(max));
    tell(QStringLiteral("Input should be:0~%1").arg(max), kAppTitle);
    return true;
}

TxResult WindowShared::read(std::uint16_t reg, std::uint16_t& value) {
    const link::TxReply step = ctx.link.read(reg);
    if (step.done()) value = step.word();
    return step;
}

void WindowShared::comError() {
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
