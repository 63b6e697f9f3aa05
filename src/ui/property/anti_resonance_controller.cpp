/*
 * Keeps each resonance slider, its number box, its entry in the parameter set and its drive
 * register in step, with resonanceSetting tying the four together. A slider change is copied to
 * the box and the set, then written to the drive; a number committed in a box is turned into a
 * slider position and takes the same path. Threshold boxes have no slider and get only a range
 * check.
 */
#include "ui/property/anti_resonance_controller.h"

#include <cmath>

#include "ui/toolkit/number_text.h"

namespace veltrane::ui::property {

namespace {

constexpr int kSliderAttempts = 5;
constexpr int kThresholdMax = 5000;

}  // namespace

bool isBoxKey(int key) {
    return ui::isNumberBoxKey(key);
}

void AntiResonanceController::follow(int setting) {
    const ResonanceSetting& s = resonanceSetting(setting);
    const int position = m_w.view.sliderPosition(s.slider);
    m_w.view.setBoxText(s.box, QString::number(position));
    m_w.parameter(s.parameter) = static_cast<float>(position);
}

void AntiResonanceController::SliderChanged(Slider slider) {
    const int setting = resonanceIndex(slider);
    if (setting < 0 || !m_w.acting()) return;
    if (m_w.busy()) {
        follow(setting);
        m_held.hold(setting, [this, setting] {
            // Asked again because the window may have stopped acting while the write was held.
            // writeSlider reads the slider afresh, so no position needs to be captured here.
            if (m_w.acting()) writeSlider(setting);
        });
        return;
    }
    writeSlider(setting);
}

void AntiResonanceController::setFromCode(int setting, int position) {
    const Slider slider = resonanceSetting(setting).slider;
    // An unchanged position causes no write: with the slider at 40, a loaded 40 does nothing,
    // while 41 moves it and goes to the drive.
    if (m_w.view.sliderPosition(slider) == position) return;
    m_w.view.setSliderPosition(slider, position);
    writeSlider(setting);
}

void AntiResonanceController::writeSlider(int setting) {
    follow(setting);
    const ResonanceSetting& s = resonanceSetting(setting);
    const int position = m_w.view.sliderPosition(s.slider);
    const TxResult step = m_w.write(s.reg, static_cast<float>(position), kSliderAttempts, false);
    // After a refusal the box and the set already have the new position, but the mark stays as it
    // was.
    if (step == TxResult::Refused) return;
    // The box and its slider say whether the drive took the position.
    m_w.markBox(s.box, s.parameter, static_cast<std::uint16_t>(position), s.slider);
    if (step == TxResult::GaveUp) m_w.comError();
}

int AntiResonanceController::KeyPress(BoxId box, int key) {
    const int passed = isBoxKey(key) ? key : 0;
    if (key == kKeyEnter) BoxCommit(box);
    return passed;
}

void AntiResonanceController::BoxCommit(BoxId box) {
    // runCommit uses the index without checking it, so boxes that belong to no slider must be
    // turned away here.
    if (resonanceSettingOfBox(box) < 0) return;
    // Held back, the box is read when the commit runs, after the pending transaction.
    m_w.act([this, box] { runCommit(box); });
}

void AntiResonanceController::runCommit(BoxId box) {
    const int setting = resonanceSettingOfBox(box);
    const ResonanceSetting& s = resonanceSetting(setting);
    const double number = roundHalfEven(Val(m_w.view.boxText(box)));
    // The number is rounded first, so 2.5 is tested and used as 2. Passing both tests also keeps
    // the later cast to int within range.
    if (!std::isfinite(number) || !inRange(s.slider, number)) {
        // The slider cannot take it, and the drive must not get it.
        const SliderRange range = sliderRange(s.slider);
        m_w.tell(
            link::translated("ui_property", "Input should be:%1~%2").arg(range.min).arg(range.max),
            toolkitText(kPromptTitle));
        m_w.view.setBoxText(box, QString::number(m_w.view.sliderPosition(s.slider)));
        return;
    }
    setFromCode(setting, static_cast<int>(number));
}

void AntiResonanceController::ThresholdChanged(BoxId box) {
    if (box.array == BoxArray::Text4 || box.index > 1) return;  // area 3 has no check
    m_w.putBackIntoRange(box, Val(m_w.view.boxText(box)), kThresholdMax);
}

}  // namespace veltrane::ui::property
