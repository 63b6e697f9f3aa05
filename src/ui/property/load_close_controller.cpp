#include "ui/property/load_close_controller.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

#include <cstdint>
#include <optional>

#include "parameters/register_map.h"

namespace veltrane::ui::property {

namespace {

namespace reg = parameters::reg;

// What each read of the load fills.
enum class Fill { CurrentBox, Box, ResonanceBox, Threshold, PulseWord, StopMode };

struct LoadRead {
    std::uint16_t reg;
    Fill fill;
    BoxId box;
};

// The seventeen reads, in the order the drive is asked.
const LoadRead kLoadReads[] = {
    {reg::kUserCurrent, Fill::CurrentBox, {BoxArray::Text1, 9}},
    {reg::kMicroStep, Fill::Box, {BoxArray::Text1, 8}},
    {reg::kDamping, Fill::Box, {BoxArray::Text1, 5}},
    {64, Fill::ResonanceBox, {BoxArray::Text2, 3}},
    {65, Fill::ResonanceBox, {BoxArray::Text2, 2}},
    {66, Fill::Threshold, {BoxArray::Text2, 1}},
    {67, Fill::Threshold, {BoxArray::Text2, 0}},
    {68, Fill::ResonanceBox, {BoxArray::Text3, 3}},
    {69, Fill::ResonanceBox, {BoxArray::Text3, 2}},
    {70, Fill::Threshold, {BoxArray::Text3, 1}},
    {71, Fill::Threshold, {BoxArray::Text3, 0}},
    {72, Fill::ResonanceBox, {BoxArray::Text4, 3}},
    {73, Fill::ResonanceBox, {BoxArray::Text4, 2}},
    {74, Fill::Threshold, {BoxArray::Text4, 1}},
    {75, Fill::Threshold, {BoxArray::Text4, 0}},
    {reg::kPulseInputMode, Fill::PulseWord, {BoxArray::Text1, 0}},
    {reg::kStopMode, Fill::StopMode, {BoxArray::Text1, 0}},
};

// The box of a box read (Fill::CurrentBox, Box or ResonanceBox) shows word, marked "not on
// the drive" where the drive confirmed another (a resonance box's slider alike).
void showInBox(WindowShared& w, const LoadRead& read, std::uint16_t word) {
    w.view.setBoxText(read.box,
                      read.fill == Fill::CurrentBox ? currentText(word) : QString::number(word));
    std::optional<Slider> slider;
    if (read.fill == Fill::ResonanceBox) {
        slider = resonanceSetting(resonanceSettingOfBox(read.box)).slider;
    }
    w.markBox(read.box, parameters::IndexOfRegister(read.reg), word, slider);
}

// The pulse-input options as the drive's word selects them.
void selectPulseOptions(PropertyView& view, int word) {
    const PulseOptions options = optionsOfWord(word);
    view.selectOption(options.edge);
    view.selectOption(options.mode);
    view.selectOption(options.direction);
}

constexpr const char* kCloseQuestion =
    QT_TRANSLATE_NOOP("ui_property", "Close the InternerPulser?");
constexpr const char* kTipsTitle = QT_TRANSLATE_NOOP("ui_property", "Tips!");

}  // namespace

void LoadCloseController::Load() {
    if (m_w.closed) return;
    if (m_w.busy()) {
        // Held, the load already counts as running: the window refuses to close.
        if (m_held.hold(kHeldLoad, [this] {
                if (!m_w.closed) runLoad();
            })) {
            m_w.CloseAllowed = false;
        }
        return;
    }
    runLoad();
}

void LoadCloseController::runLoad() {
    // Made first so that it ends last: what is held back during the load runs after it.
    link::DriveLink::Sequence sequence(m_w.ctx.link);
    // The user's first click or key belongs to the loaded window: an edit typed into a box
    // that the load then fills, or a focus move that commits a box the load is still filling,
    // would write what the user never chose.
    struct NoInputWhileLoading {
        PropertyView& view;
        explicit NoInputWhileLoading(PropertyView& v) : view(v) { view.setTakesInput(false); }
        ~NoInputWhileLoading() { view.setTakesInput(true); }
        NoInputWhileLoading(const NoInputWhileLoading&) = delete;
        NoInputWhileLoading& operator=(const NoInputWhileLoading&) = delete;
    } noInput(m_w.view);
    m_w.view.moveToOrigin();
    m_w.ctx.windows.OpenToolWindows[kPropertyWindow] = true;
    m_w.ctx.windows.ToolWindowOpen = true;
    m_w.lamp(kLampBusy);
    m_w.CloseAllowed = false;

    for (const LoadRead& read : kLoadReads) {
        std::uint16_t value = 0;
        const TxResult step = m_w.read(read.reg, value);
        if (step == TxResult::GaveUp) return m_w.sequenceFailed();
        if (step == TxResult::Refused) return finishLoad();
        // The box shows what the drive just answered: any mark from before goes.
        switch (read.fill) {
            case Fill::CurrentBox:
            case Fill::Box:
                showInBox(m_w, read, value);
                break;
            case Fill::ResonanceBox: {
                showInBox(m_w, read, value);
                const int setting = resonanceSettingOfBox(read.box);
                // A value the slider cannot take stays in the box only: clamping it would
                // write a setting back that the user never chose.
                if (inRange(resonanceSetting(setting).slider, value)) {
                    m_antiResonance.setFromCode(setting, value);
                }
                break;
            }
            case Fill::Threshold:
                m_w.view.setBoxText(read.box, QString::number(value));
                m_antiResonance.ThresholdChanged(read.box);
                break;
            case Fill::PulseWord:
                m_w.session.PulseInputWord = static_cast<float>(value);
                break;
            case Fill::StopMode:
                m_motor.selectStopTypeFromCode(value == 0 ? 0 : 1);
                break;
        }
        // A write-back that gave up has disabled the window and said so.
        if (m_w.failed) return finishLoad();
    }

    selectPulseOptions(m_w.view, static_cast<int>(roundHalfEven(m_w.session.PulseInputWord)));
    m_w.view.setCommandEnabled(Command::Stop, true);
    m_w.view.setCommandEnabled(Command::Start, true);
    // A generator this program started and did not stop still runs.
    if (m_w.session.PulseGeneratorStarted) {
        m_w.view.setCommandVisible(Command::Start, false);
        m_w.view.setCommandVisible(Command::Stop, true);
    }
    m_w.view.showWindow();
    m_w.view.setFocus(FocusTarget::Start);
    m_w.ctx.state.SetFollowers[this] = [this] {
        if (m_w.acting()) {
            showTheSet();
        } else if (!m_w.closed) {
            // A disabled window takes no values, but its marks say what the drive now holds.
            m_w.markAgain();
        }
    };
    finishLoad();
}

void LoadCloseController::showTheSet() {
    const parameters::AppState& state = m_w.ctx.state;
    const auto wordOf = [&state](std::uint16_t r) -> std::optional<std::uint16_t> {
        const int index = parameters::IndexOfRegister(r);
        if (index < 0 || !state.ParametersKnown[static_cast<std::size_t>(index)]) return {};
        return parameters::EncodeStoredValue(
            index, state.DriveParameters[static_cast<std::size_t>(index)]);
    };
    for (const LoadRead& read : kLoadReads) {
        const std::optional<std::uint16_t> word = wordOf(read.reg);
        if (!word) continue;
        switch (read.fill) {
            case Fill::CurrentBox:
            case Fill::Box:
                showInBox(m_w, read, *word);
                break;
            case Fill::ResonanceBox: {
                const Slider slider = resonanceSetting(resonanceSettingOfBox(read.box)).slider;
                showInBox(m_w, read, *word);
                // The view's slider moves quietly: the position the drive holds is not sent.
                if (inRange(slider, *word)) m_w.view.setSliderPosition(slider, *word);
                break;
            }
            case Fill::PulseWord:
                m_w.session.PulseInputWord = static_cast<float>(*word);
                selectPulseOptions(m_w.view, *word);
                break;
            case Fill::StopMode:
                // Selected quietly: the click handling would write it again.
                m_w.view.selectStopType(*word == 0 ? 0 : 1);
                break;
            case Fill::Threshold:
                break;
        }
    }
}

void LoadCloseController::finishLoad() {
    m_w.CloseAllowed = true;
    m_w.lamp(kLampIdle);
}

bool LoadCloseController::requestClose() {
    if (m_w.closed) return true;
    if (m_w.CloseAllowed && m_w.busy()) {
        // A box or slider of this window waits for the drive: the close goes ahead once it
        // has its reply.
        m_held.hold(kHeldClose, [this] { m_w.view.closeLater(); });
        return false;
    }
    if (m_w.view.isCommandVisible(Command::Stop)) {
        const ui::MessageAnswer answer = m_w.ctx.messages.show(
            ui::Message(link::translated("ui_property", kCloseQuestion),
                        link::translated("ui_property", kTipsTitle), ui::MessageButtons::YesNo,
                        ui::MessageIcon::Information));
        if (answer == ui::MessageAnswer::Yes) {
            if (m_w.busy()) {
                // Asked during a sequence: the generator is stopped after the sequence's
                // pending transaction, and the close is refused.
                m_held.hold(kHeldPulserOff, [this] {
                    writePulserOff();
                    if (m_w.closed) m_w.view.closeLater();
                });
            } else {
                writePulserOff();
                if (m_w.closed) return true;
            }
        }
    }
    if (!m_w.CloseAllowed) return false;
    clearFlags();
    return true;
}

void LoadCloseController::writePulserOff() {
    if (m_w.closed) return;
    link::DriveLink::Sequence sequence(m_w.ctx.link);
    const TxResult step = m_w.write(reg::kPulserClose, 0.0F);
    if (step == TxResult::Done) m_w.session.PulseGeneratorStarted = false;
    if (step != TxResult::GaveUp) return;
    m_w.failed = true;
    showCheckConnection(m_w.ctx.link, m_w.ctx.messages);
    m_w.CloseAllowed = true;
    m_w.lamp(kLampIdle);
    // The window goes at once; the flags go with it, or no tool window could open again.
    clearFlags();
}

bool LoadCloseController::allowsProgramClose() {
    if (m_w.closed || m_w.CloseAllowed) return true;
    requestClose();  // the question, when the generator was started here; then refused
    return false;
}

void LoadCloseController::clearFlags() {
    m_w.closed = true;
    m_w.ctx.state.SetFollowers.erase(this);
    m_w.ctx.windows.OpenToolWindows[kPropertyWindow] = false;
    m_w.ctx.windows.ToolWindowOpen = false;
}

}  // namespace veltrane::ui::property
