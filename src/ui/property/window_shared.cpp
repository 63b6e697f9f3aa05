#include "ui/property/window_shared.h"

#include "link/codec.h"

namespace veltrane::ui::property {

Step WindowShared::transact(std::uint8_t function, std::uint16_t reg, float value, int attempts,
                            bool postWait) {
    link::Transaction tx;
    tx.function = function;
    tx.reg = reg;
    tx.valueOrCount = value;
    tx.attempts = attempts;
    tx.postWait = postWait;
    switch (ctx.link.run(tx)) {
        case link::TxResult::Done:
            return Step::Done;
        case link::TxResult::GaveUp:
            return Step::Failed;
        case link::TxResult::Refused:
            // Entry points hold back what arrives inside a wait; should one slip through,
            // its handling ends quietly rather than interleave on the line.
            return Step::Stopped;
    }
    return Step::Stopped;
}

Step WindowShared::read(std::uint16_t reg, std::uint16_t& value) {
    const Step step = transact(link::kReadRegisters, reg, 1.0F, 12, true);
    if (step == Step::Done) value = link::replyWord(ctx.state.link);
    return step;
}

void WindowShared::comError() {
    failed = true;
    tell(kCheckConnection, kComError);
    view.disableWindow();
}

void WindowShared::sequenceFailed() {
    failed = true;
    tell(kCheckConnection, kComError);
    CloseAllowed = true;
    lamp(link::kLampIdle);
    view.disableWindow();
}

void WindowShared::tell(const QString& text, const QString& title) {
    ctx.link.messages().show(link::Message(text, title));
}

}  // namespace veltrane::ui::property
