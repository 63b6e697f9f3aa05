/*
 * Takes the user's edits of current, microstep, damping, stop mode and pulse input, stores each in
 * the parameter set and then writes it to the drive. A number box goes the longest way: its text
 * is brought into range, stored, written, marked and read back, so that it ends up showing what
 * the register holds. User events go through WindowShared::act, while the load selects the stop
 * type directly. A transaction that gave up ends in sequenceFailed.
 */
#include "ui/property/motor_input_controller.h"
#include "ui/toolkit/window_texts.h"

#include <cstdint>

#include "parameters/parameter_ranges.h"
#include "parameters/register_map.h"
#include "ui/property/anti_resonance_controller.h"
#include "ui/toolkit/number_text.h"

namespace veltrane::ui::property {

namespace {

namespace entry = parameters::entry;
namespace reg = parameters::reg;

constexpr int kCurrentBox = 9;
constexpr int kMicroStepBox = 8;
constexpr int kDampingBox = 5;

// The limits from the parameters' shared range table.
double highOf(int parameter) {
    return static_cast<double>(parameters::RangeOf(parameter).high);
}
double lowOf(int parameter) {
    return static_cast<double>(parameters::RangeOf(parameter).low);
}

struct BoxRule {
    int index;
    std::uint16_t reg;
    int parameter;
    double max;
    double lowest;    // numbers below this (or not above it, for the current) are replaced
    QString lowText;  // by this text
    // Kept untranslated, because the table is built only once; runLostFocus translates it each
    // time it is shown.
    const char* message;
};

const BoxRule& ruleOf(int index) {
    static const BoxRule rules[] = {
        {kCurrentBox, reg::kUserCurrent, entry::kUserCurrent, highOf(entry::kUserCurrent),
         lowOf(entry::kUserCurrent), QStringLiteral("0"),
         QT_TRANSLATE_NOOP("ui_property", "Please input suitable Peak Current(0~7A)")},
        {kMicroStepBox, reg::kMicroStep, entry::kMicroStep, highOf(entry::kMicroStep),
         lowOf(entry::kMicroStep), QStringLiteral("1"),
         QT_TRANSLATE_NOOP("ui_property", "Please insert suitable MicroStep(1~512)!")},
        // Damping below 1 becomes 0: its lowest accepted value is the range's 0 all the same.
        {kDampingBox, reg::kDamping, entry::kDamping, highOf(entry::kDamping), 1.0,
         QStringLiteral("0"),
         QT_TRANSLATE_NOOP("ui_property", "Please input suitable Electronic Damping(0~6000)!")},
    };
    for (const BoxRule& rule : rules) {
        if (rule.index == index) return rule;
    }
    // Not reached for the boxes that isCommittedBox lets through. A new box needs an entry in both
    // places, or its number would be handled under the current's rule and written to the current's
    // register.
    return rules[0];
}

bool isCommittedBox(int index) {
    return index == kCurrentBox || index == kMicroStepBox || index == kDampingBox;
}

}  // namespace

int MotorInputController::KeyPress(int index, int key) {
    const int passed = isBoxKey(key) ? key : 0;
    if (key == kKeyEnter) LostFocus(index);
    return passed;
}

void MotorInputController::LostFocus(int index) {
    if (!isCommittedBox(index)) return;
    m_w.act([this, index] { runLostFocus(index); });
}

void MotorInputController::runLostFocus(int index) {
    const BoxRule& rule = ruleOf(index);
    const BoxId box{BoxArray::Text1, index};
    double number = Val(m_w.view.boxText(box));
    // The current's lower limit takes 0 itself ("not above 0"); the others only what lies
    // below theirs. The replacement comes first, then the message, then the write.
    const bool belowLimit = index == kCurrentBox ? number <= rule.lowest : number < rule.lowest;
    // A damping of 0.5 lies below the rule's 1.0, so the box gets "0", the message appears and 0
    // is what goes to the drive.
    if (number > rule.max) {
        m_w.view.setBoxText(box, QString::number(rule.max));
        m_w.tell(link::translated("ui_property", rule.message), toolkitText(kPromptTitle));
    } else if (belowLimit) {
        m_w.view.setBoxText(box, rule.lowText);
        m_w.tell(link::translated("ui_property", rule.message), toolkitText(kPromptTitle));
    }
    // Read again from the box, since either branch above may have replaced its text.
    number = Val(m_w.view.boxText(box));

    float value = static_cast<float>(number);
    m_w.parameter(rule.parameter) = value;
    // The set holds the current in amps and the register takes counts, so only the local value is
    // converted, after the set has its copy.
    if (index == kCurrentBox) value = parameters::AmpsToCounts(value);

    // Covers the write and the read-back together, so that events held back meanwhile run after
    // both.
    link::DriveLink::Sequence sequence(m_w.ctx.link);
    TxResult step = m_w.write(rule.reg, value);
    if (step == TxResult::Refused) return;
    // The box and the set keep the typed value; after a write that gave up the box says
    // that the drive holds another.
    m_w.markBox(box, rule.parameter,
                parameters::EncodeStoredValue(rule.parameter, m_w.parameter(rule.parameter)));
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    std::uint16_t held = 0;
    step = m_w.read(rule.reg, held);
    if (step == TxResult::Refused) return;
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    // The set's entry is not assigned again here: a damping typed as 10.6 was stored as 10.6,
    // while the box now shows the whole number the drive returned.
    m_w.view.setBoxText(box, index == kCurrentBox ? currentText(held) : QString::number(held));
    m_w.markBox(box, rule.parameter, held);
}

void MotorInputController::StopTypeClick(int index) {
    m_w.act([this, index] { runStopType(index); });
}

// Does not go through act(), because the load calls this inside its own sequence and checks for
// failure right afterwards, so the write has to be over by then. It also means that loading writes
// the stop mode back: an answer of 3 selects type 1 and sends 1.
void MotorInputController::selectStopTypeFromCode(int index) {
    m_w.view.selectStopType(index);
    runStopType(index);
}

void MotorInputController::runStopType(int index) {
    m_w.parameter(entry::kStopMode) = static_cast<float>(index);
    if (m_w.write(reg::kStopMode, static_cast<float>(index)) == TxResult::GaveUp)
        m_w.sequenceFailed();
}

void MotorInputController::OptionGotFocus(int index) {
    if (index < 0 || index > 5) return;
    // Every focus change writes, in the order they came.
    m_w.act([this, index] { runOption(index); });
}

void MotorInputController::runOption(int index) {
    link::DriveLink::Sequence sequence(m_w.ctx.link);
    m_w.lamp(kLampBusy);
    // The window must not close during the write. A refused write still reaches the two lines that
    // restore the lamp and CloseAllowed; only one that gave up leaves earlier, through
    // sequenceFailed.
    m_w.CloseAllowed = false;
    const int word = static_cast<int>(roundHalfEven(m_w.session.PulseInputWord));
    // The new word is built from the session's current one and stored before the write, so a
    // second focus change that was held back starts from the first one's result.
    m_w.session.PulseInputWord = static_cast<float>(pulseWordWithOption(word, index));
    m_w.parameter(entry::kPulseInputMode) = m_w.session.PulseInputWord;
    const TxResult step = m_w.write(reg::kPulseInputMode, m_w.session.PulseInputWord);
    if (step == TxResult::GaveUp) return m_w.sequenceFailed();
    m_w.lamp(kLampIdle);
    m_w.CloseAllowed = true;
}

}  // namespace veltrane::ui::property
