#include "ui/property/window_shared.h"

#include "link/codec.h"

namespace veltrane::ui::property {

Step WindowShared::transact(std::uint8_t function, std::uint16_t reg, float value, int attempts,
                            bool postWait) {
    return stepOf(parameters::transact(ctx.link, function, reg, value, attempts,
                                       link::PreWait::Normal, postWait));
}

Step WindowShared::read(std::uint16_t reg, std::uint16_t& value) {
    const Step step = transact(link::kReadRegisters, reg, 1.0F, 12, true);
    if (step == Step::Done) value = link::replyWord(ctx.state.link);
    return step;
}

void WindowShared::comError() {
    failed = true;
    ctx.link.showCheckConnection();
    view.disableWindow();
}

void WindowShared::sequenceFailed() {
    failed = true;
    ctx.link.showCheckConnection();
    CloseAllowed = true;
    lamp(link::kLampIdle);
    view.disableWindow();
}

void WindowShared::tell(const QString& text, const QString& title) {
    ctx.link.messages().show(link::Message(text, title));
}

}  // namespace veltrane::ui::property
