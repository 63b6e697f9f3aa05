/*
 * Turns the generator's user events into register writes. A slider change becomes one velocity
 * write, Start sends the settings, then the velocity and last the run command, and Stop sends the
 * same run register a zero. These three pass through WindowShared::act(), which keeps them off a
 * busy link, while a text change is only checked against its range. The other settings stay in the
 * view's boxes until Start reads them, and the session remembers whether the generator was
 * started.
 */
#include "ui/property/pulse_generator_controller.h"
#include "ui/toolkit/window_texts.h"

#include <cmath>
#include <cstdint>

#include "parameters/register_map.h"
#include "ui/toolkit/number_text.h"

namespace veltrane::ui::property {

namespace {

namespace reg = parameters::reg;

constexpr int kVelocityAttempts = 5;
constexpr int kDistanceBox = 4;
constexpr int kRepeatBox = 5;
constexpr int kIntervalBox = 6;
// runStart() sends the distance times 100: 655 gives 65500, which a register holds, while 656
// would give 65600.
constexpr int kDistanceMax = 655;
constexpr double kRegisterMax = 65535.0;

double boxNumber(WindowShared& w, int index) {
    return Val(w.view.boxText({BoxArray::Text4, index}));
}

}  // namespace

// runVelocity() reads the slider itself when it runs, so a held-back change needs no position
// stored with it.
void PulseGeneratorController::VelocityChanged() {
    m_w.act(m_held, kHeldVelocity, [this] { runVelocity(); });
}

void PulseGeneratorController::runVelocity() {
    const int position = m_w.view.sliderPosition(Slider::Slider4);
    const TxResult step =
        m_w.write(reg::kPulseVelocity, static_cast<float>(position), kVelocityAttempts, false);
    // A single write has changed neither the lamp nor CloseAllowed, so comError() is enough here.
    // The label follows only a write that is Done.
    if (step == TxResult::GaveUp) return m_w.comError();
    if (step == TxResult::Done) m_w.view.setVelocityText(velocityText(position));
}

void PulseGeneratorController::BoxChanged(int index) {
    if (index != kDistanceBox) return;
    m_w.putBackIntoRange({BoxArray::Text4, kDistanceBox}, boxNumber(m_w, kDistanceBox),
                         kDistanceMax);
}

// Start and Stop have kinds of their own, so a held Stop does not take the place of a held Start.
void PulseGeneratorController::StartClick() {
    m_w.act(m_held, kHeldStart, [this] { runStart(); });
}

void PulseGeneratorController::StopClick() {
    m_w.act(m_held, kHeldStop, [this] { runStop(); });
}

void PulseGeneratorController::runStart() {
    // The inputs are read once, before anything changes.
    const float both = m_w.view.isChecked(0) ? 1.0F : 0.0F;
    const float positive = m_w.view.isChecked(1) ? 1.0F : 0.0F;
    const auto repeat = static_cast<float>(boxNumber(m_w, kRepeatBox));
    const float distance = static_cast<float>(boxNumber(m_w, kDistanceBox)) * 100.0F;
    const auto interval = static_cast<float>(boxNumber(m_w, kIntervalBox));

    // A register holds 0..65535: a number beyond it is refused before the first write, with
    // the buttons as they were.
    struct Check {
        float value;
        const char* box;
    };
    for (const Check& check : {Check{repeat, QT_TRANSLATE_NOOP("ui_property", "Repeat Times")},
                               Check{distance, QT_TRANSLATE_NOOP("ui_property", "Move Distance")},
                               Check{interval, QT_TRANSLATE_NOOP("ui_property", "Interval")}}) {
        // The rounded number decides: 65535.4 becomes 65535 and passes, 65535.6 becomes 65536 and
        // is refused. The first box that fails is named and ends the check.
        const double sent = roundHalfEven(check.value);
        if (!std::isfinite(sent) || sent > kRegisterMax) {
            m_w.tell(link::translated("ui_property", "%1 should be:0~65535")
                         .arg(link::translated("ui_property", check.box)),
                     toolkitText(kPromptTitle));
            return;
        }
    }

    link::DriveLink::Sequence sequence(m_w.ctx.link);
    m_w.lamp(kLampBusy);
    // Every way out below must set this back to true: sequenceFailed() does it after a failure,
    // the last lines after the full run.
    m_w.CloseAllowed = false;
    m_w.view.setCommandVisible(Command::Start, false);
    m_w.view.setCommandVisible(Command::Stop, true);

    struct Write {
        std::uint16_t reg;
        float value;
    };
    const Write settings[] = {
        {reg::kPulseBothWays, both},     {reg::kPulsePositive, positive},
        {reg::kPulseRepeat, repeat},     {reg::kPulseDistance, distance},
        {reg::kPulseInterval, interval},
    };
    for (const Write& write : settings) {
        const TxResult step = m_w.write(write.reg, write.value);
        if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    }
    // The velocity as the slider stands now: it may have moved during the writes above.
    TxResult step = m_w.write(reg::kPulseVelocity,
                              static_cast<float>(m_w.view.sliderPosition(Slider::Slider4)));
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    // The run command comes last, so that the settings have gone out before the generator starts.
    step = m_w.write(reg::kPulseGenerator, 1.0F);
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    if (step == TxResult::Done) m_w.session.PulseGeneratorStarted = true;
    m_w.CloseAllowed = true;
    m_w.lamp(kLampIdle);
}

// The session's flag is cleared only when the zero is Done; after a failed stop the generator
// still counts as started.
void PulseGeneratorController::runStop() {
    link::DriveLink::Sequence sequence(m_w.ctx.link);
    m_w.lamp(kLampBusy);
    m_w.CloseAllowed = false;
    m_w.view.setCommandVisible(Command::Stop, false);
    m_w.view.setCommandVisible(Command::Start, true);
    const TxResult step = m_w.write(reg::kPulseGenerator, 0.0F);
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    if (step == TxResult::Done) m_w.session.PulseGeneratorStarted = false;
    m_w.CloseAllowed = true;
    m_w.lamp(kLampIdle);
}

}  // namespace veltrane::ui::property
