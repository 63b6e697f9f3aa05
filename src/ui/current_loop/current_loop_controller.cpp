/*
 * Carries out the current loop window's work on the drive: reading the gains at opening, writing
 * one on Enter, the step test, the auto-tune and the end of test mode at closing. Entry points
 * check the link first. When it is busy they leave a retry in m_held, otherwise they open a
 * Sequence and call the matching run function, which finishes its drive work through endSequence()
 * or failureTail(). Numbers travel from a box through takeBox() into m_session.values, and gains
 * go on to DriveParameters and the drive. After a failure m_failed keeps the window from starting
 * new tests or writes.
 */
#include "ui/current_loop/current_loop_controller.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "link/codec.h"
#include "parameters/register_map.h"
#include "parameters/step_test.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/number_text.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::current_loop {

using link::TxResult;

namespace {

constexpr int kAttempts = 12;
constexpr int kCurrentLoopWindow = 1;  // this window's element of OpenToolWindows
constexpr int kCloseSettleMs = 500;    // after test mode has ended, before the window goes

constexpr const char* kAutoTune = QT_TRANSLATE_NOOP("ui_current_loop", "Auto-Tune");
constexpr const char* kTest = QT_TRANSLATE_NOOP("ui_current_loop", "Test");
constexpr const char* kCancel = QT_TRANSLATE_NOOP("ui_current_loop", "Cancel");

QString loopText(const char* source) {
    return link::translated("ui_current_loop", source);
}

}  // namespace

bool isBoxKey(int key) {
    return ui::isNumberBoxKey(key);
}

CurrentLoopController::CurrentLoopController(UiContext ctx, CurrentLoopSession& session,
                                             CurrentLoopView& view)
    : m_ctx(ctx), m_session(session), m_view(view) {
    // The comparison covers the captures of one window's life.
    m_session.plot.EndComparison();
}

// The follower stored by runOpen() holds a pointer to this controller and must not outlive it,
// also when Close() was never called.
CurrentLoopController::~CurrentLoopController() {
    m_ctx.state.SetFollowers.erase(this);
}

// --- Entry points: run now when the link is idle, otherwise hold back ---------------------

void CurrentLoopController::Open() {
    if (m_closed) return;
    m_ctx.windows.OpenToolWindows[kCurrentLoopWindow] = true;
    if (m_failed) return;
    if (m_ctx.link.isBusy()) {
        m_held.hold(kHeldOpen, [this] { Open(); });
        return;
    }
    // The sequence is made first so that it ends last: actions held back during the
    // opening run only after its final step.
    link::DriveLink::Sequence sequence(m_ctx.link);
    runOpen();
}

// Returns the key to let into the box, or 0 to swallow it. That answer is the same whatever the
// link does; only the work behind it depends on an idle link, a known box and a window that has
// neither failed nor closed.
int CurrentLoopController::KeyPress(int index, int key) {
    const int passed = isBoxKey(key) ? key : 0;
    if (index < kProportionalBox || index > kTestValueBox || m_failed || m_closed) return passed;
    if (m_ctx.link.isBusy()) {
        // Inside a wait the key only goes through the filter: the lamp and CommFault belong
        // to the sequence that is waiting. An Enter is held back and commits the box's text
        // as it reads once the link is idle.
        if (key == kKeyEnter) {
            // Adding the index gives each box its own entry, so an Enter waiting in one box is not
            // taken for an Enter in another.
            m_held.hold(kHeldEnter + index, [this, index] { KeyPress(index, kKeyEnter); });
        }
        return passed;
    }
    link::DriveLink::Sequence sequence(m_ctx.link);
    runKey(index, key);
    return passed;
}

void CurrentLoopController::Test() {
    // Has to come before the busy check: a tune keeps the link busy, so the request would
    // otherwise be held until the tune had ended.
    if (m_tuner != nullptr) return CancelTune();  // Command1 reads "Cancel" while tuning
    if (m_failed || m_closed || m_held.heldWhileBusy(kHeldTest, [this] { Test(); })) return;
    link::DriveLink::Sequence sequence(m_ctx.link);
    runTest();
}

void CurrentLoopController::AutoTune() {
    // A request made during a tune is dropped, not held, or a second tune would follow the first.
    if (m_failed || m_closed || m_tuner != nullptr) return;
    if (m_held.heldWhileBusy(kHeldTune, [this] { AutoTune(); })) return;
    link::DriveLink::Sequence sequence(m_ctx.link);
    runTune();
}

void CurrentLoopController::CancelTune() {
    // Only asks: the pointer is set just while tuner.run() is on the stack, and the tune still
    // unwinds through runTune() and keepOrPutBack().
    if (m_tuner != nullptr) m_tuner->cancel();
}

void CurrentLoopController::betweenTransactions(std::function<void()> dialog) {
    if (m_closed) return;
    // The dialog is copied into the held action, so it can run after the caller has returned. A
    // failed window still gets its dialogs; only a closed one drops them.
    if (m_held.heldWhileBusy(kHeldDialog, [this, dialog] { betweenTransactions(dialog); })) {
        return;
    }
    dialog();
}

bool CurrentLoopController::requestClose() {
    // Closing while tuning stops the tune first: test mode ends and the old gains go back.
    CancelTune();
    if (!m_ctx.link.isBusy()) return true;
    // The entry has a second use: keepOrPutBack() looks for kHeldClose and leaves out its message
    // when a close stopped the tune.
    m_held.hold(kHeldClose, [this] { m_view.reissueClose(); });
    return false;
}

void CurrentLoopController::Close() {
    // Set before the sequence begins, so held entry points that run when it ends find the window
    // closed and return.
    m_closed = true;
    m_ctx.state.SetFollowers.erase(this);
    m_ctx.windows.OpenToolWindows[kCurrentLoopWindow] = false;
    m_ctx.windows.ToolWindowOpen = false;
    link::DriveLink::Sequence sequence(m_ctx.link);
    switch (parameters::endTestMode(m_ctx.link)) {
        case TxResult::Done:
            m_ctx.lamp.show(kLampIdle);
            m_ctx.link.WaitMs(kCloseSettleMs);
            break;
        case TxResult::GaveUp:
            failureTail();
            break;
        case TxResult::Refused:
            break;
    }
}

// --- The sequences ------------------------------------------------------------------------

void CurrentLoopController::runOpen() {
    auto& state = m_ctx.state;
    auto& values = m_session.values;
    m_ctx.lamp.show(kLampBusy);
    state.link.CommFault = false;

    struct GainRead {
        int parameter;  // DriveParameters entry
        int box;
        float* value;
    };
    const GainRead reads[] = {
        {parameters::entry::kProportionalGain, kProportionalBox, &values.ProportionalGain},
        {parameters::entry::kIntegralGain, kIntegralBox, &values.IntegralGain},
    };
    // Leaving on a failed or refused read also skips the registration below, so a first opening
    // that stops here does not follow changes of the set. A gain read before that stays in its box
    // and in DriveParameters.
    for (const GainRead& read : reads) {
        const link::TxReply step =
            m_ctx.link.read(parameters::StoredRegister(read.parameter), 1.0F, kAttempts);
        if (step == TxResult::GaveUp) return failureTail();
        if (step == TxResult::Refused) return endSequence();
        *read.value = static_cast<float>(step.word());
        m_view.setBoxText(read.box, formatSingle(*read.value));
        state.DriveParameters[static_cast<std::size_t>(read.parameter)] = *read.value;
        markGain(read.box, read.parameter, step.word());
        parameters::tellSetChanged(state);
    }
    // Keyed by this controller, so opening again replaces the entry. It is added only after both
    // gains are in, and Close() and the destructor take it out.
    state.SetFollowers[this] = [this] {
        if (m_closed) return;
        if (!m_failed && !tuning()) {
            showTheGains();
        } else {
            // A disabled or tuning window takes no gains, but its marks follow the drive.
            markAgain();
        }
    };
    endSequence();
}

void CurrentLoopController::showTheGains() {
    // The boxes write only on Enter: showing the set's gains sends nothing.
    auto& values = m_session.values;
    const struct {
        int parameter;
        int box;
        float* value;
    } gains[] = {
        {parameters::entry::kProportionalGain, kProportionalBox, &values.ProportionalGain},
        {parameters::entry::kIntegralGain, kIntegralBox, &values.IntegralGain},
    };
    for (const auto& g : gains) {
        const auto entry = static_cast<std::size_t>(g.parameter);
        if (!m_ctx.state.ParametersKnown[entry]) continue;
        *g.value = m_ctx.state.DriveParameters[entry];
        m_view.setBoxText(g.box, formatSingle(*g.value));
        markGain(g.box, g.parameter, parameters::EncodeStoredValue(g.parameter, *g.value));
    }
}

void CurrentLoopController::markGain(int index, int parameter, std::optional<std::uint16_t> shown) {
    if (index < 0 || index >= static_cast<int>(m_shownGains.size())) return;
    // What the box shows is remembered first, so markAgain() can repeat the comparison later
    // without reading the box. An empty text handed to the view stands for no difference found.
    m_shownGains[static_cast<std::size_t>(index)] = {parameter, shown};
    const std::optional<std::uint16_t> held =
        parameters::DriveHoldsInstead(m_ctx.state, parameter, shown);
    m_view.setBoxNotOnDrive(index, held ? QString::number(*held) : QString());
}

void CurrentLoopController::markAgain() {
    for (std::size_t i = 0; i < m_shownGains.size(); ++i) {
        // Copied, because markGain() writes to the same element. An element with a negative
        // parameter names no gain and is skipped.
        const ShownGain shown = m_shownGains[i];
        if (shown.parameter >= 0) markGain(static_cast<int>(i), shown.parameter, shown.word);
    }
}

// Every key that gets here clears CommFault and sets it again at the end, but only Enter takes a
// number or sends anything.
void CurrentLoopController::runKey(int index, int key) {
    m_ctx.lamp.show(kLampBusy);
    m_ctx.state.link.CommFault = false;

    if (key == kKeyEnter) {
        auto& values = m_session.values;
        if (index == kTestValueBox) {
            // Nothing is sent: the set-point line moves at the plot's next tick.
            values.TestValue = takeBox(kTestValueBox, BoxLimit::TestValue);
        } else {
            const bool proportional = index == kProportionalBox;
            float& gain = proportional ? values.ProportionalGain : values.IntegralGain;
            gain = takeBox(
                index, proportional ? BoxLimit::ProportionalGain : BoxLimit::IntegralGainOnEnter);
            const int parameter = proportional ? parameters::entry::kProportionalGain
                                               : parameters::entry::kIntegralGain;
            // Read after takeBox() has put the limited, rounded number back into the box: a typed
            // 1.5 is stored here as 2, the same number that is written to the drive.
            m_ctx.state.DriveParameters[static_cast<std::size_t>(parameter)] =
                static_cast<float>(Val(m_view.boxText(index)));
            const std::uint16_t reg = parameters::StoredRegister(parameter);
            const TxResult step = parameters::writeGain(m_ctx.link, reg, gain);
            // A refused write leaves the mark alone. After giving up, the mark is still brought up
            // to date before the window is disabled.
            if (step != TxResult::Refused) markGain(index, parameter, link::encodeWord(gain));
            if (step == TxResult::GaveUp) return failureTail();
        }
    }
    endSequence();
}

void CurrentLoopController::runTest() {
    auto& values = m_session.values;
    m_view.setTestEnabled(false);
    m_ctx.lamp.show(kLampBusy);
    m_ctx.state.link.CommFault = false;

    const auto stop = [this](TxResult step) {
        if (step == TxResult::GaveUp) {
            failureTail();  // "Test" stays disabled with the rest of the window
        } else {
            endSequence();
            m_view.setTestEnabled(true);
        }
    };

    // Each box is taken as its step comes, as the user may type while the earlier steps wait.
    // An Enter in the test value box is held back while this runs, so the amplitude is the
    // same at every attempt.
    const parameters::StepSettingsSource source{
        [&] {
            // The callbacks store the number as the working value and return it, so the gains and
            // amplitude recorded with the capture below are the ones the test was given.
            return values.ProportionalGain = takeBox(kProportionalBox, BoxLimit::ProportionalGain);
        },
        [&] { return values.IntegralGain = takeBox(kIntegralBox, BoxLimit::IntegralGainOnTest); },
        [&] { return values.TestValue = takeBox(kTestValueBox, BoxLimit::TestValue); },
    };
    const parameters::StepTestResult result = parameters::runStepTest(m_ctx.link, source);
    if (!result.ok()) return stop(result.outcome);

    const std::vector<std::int16_t>& capture = result.capture;
    values.SampleCount = static_cast<std::int16_t>(parameters::reg::kCaptureCount);
    m_session.capturedWith =
        CaptureConditions{values.ProportionalGain, values.IntegralGain, values.TestValue};
    m_session.plot.LoadCapture(capture, values.TestValue, m_view.picture(), m_session.capturedWith);
    m_view.startDataSource();

    endSequence();
    m_view.setTestEnabled(true);
}

void CurrentLoopController::runTune() {
    auto& values = m_session.values;
    values.TestValue = takeBox(kTestValueBox, BoxLimit::TestValue);
    // takeBox() has already limited and rounded the number, so a tiny entry ends here as well:
    // 0.0004 A is 0.4096 counts, rounds to 0 and is turned away. Nothing has been sent and the
    // lamp is untouched at this point.
    if (!(values.TestValue > 0.0F)) {
        m_ctx.messages.show(ui::Message(
            link::translated(
                "ui_current_loop",
                "Enter a test value above 0 first: every test steps the current by it."),
            loopText(kAutoTune), ui::MessageButtons::Ok, ui::MessageIcon::Information));
        return;
    }
    parameters::TuneOptions options;
    options.testValue = values.TestValue;
    const auto& b = options.bounds;
    const QString question =
        link::translated(
            "ui_current_loop",
            "Auto-tune the current loop?\n\n"
            "Up to %1 step tests of %2 A, proportional gain %3 to %4, integral gain %5 to %6, "
            "for the quickest rise with at most %7 % overshoot, settled within the capture.\n\n"
            "Esc or Cancel stops after the running test and puts back the gains the drive has "
            "now. Nothing is stored in the EEPROM.")
            .arg(options.maxTests)
            .arg(formatSingle(options.testValue), formatSingle(b.minProportional),
                 formatSingle(b.maxProportional), formatSingle(b.minIntegral),
                 formatSingle(b.maxIntegral), formatSingle(options.maxOvershootPercent));
    // Asked before the lamp, CommFault and the caption change, so a No has none of them to undo.
    if (m_ctx.messages.show(ui::Message(question, loopText(kAutoTune), ui::MessageButtons::YesNo,
                                        ui::MessageIcon::Information)) != ui::MessageAnswer::Yes)
        return;

    m_ctx.lamp.show(kLampBusy);
    m_ctx.state.link.CommFault = false;
    m_view.setTestCaption(loopText(kCancel));

    parameters::GainTuner tuner(m_ctx.link, options);
    tuner.onTrial = [this, &options](const parameters::TuneTrial& trial) {
        m_view.showProgress(parameters::trialSummary(trial, options.maxTests));
        showCapture(trial);
    };
    // The tuner is a local object, so the pointer must be cleared before this function returns.
    // Clearing it right after run() also means a click on Test during the later questions no
    // longer asks for a cancel.
    m_tuner = &tuner;
    // The gains the drive has: the last ones this window read or wrote.
    const parameters::TuneResult result = tuner.run(values.ProportionalGain, values.IntegralGain);
    m_tuner = nullptr;
    m_view.setTestCaption(loopText(kTest));
    m_view.showProgress(QString());

    if (result.outcome == parameters::TuneOutcome::GaveUp) return failureTail();
    if (!keepOrPutBack(result)) return failureTail();
    endSequence();
}

// Settles which gains remain after a tune and tells the user. A result of true lets the sequence
// end normally, false sends runTune() to failureTail(). For outcomes other than TargetMet this
// function writes no gains itself; its messages rely on the tuner having put the old ones back.
bool CurrentLoopController::keepOrPutBack(const parameters::TuneResult& result) {
    using parameters::TuneOutcome;
    auto& values = m_session.values;
    const int tests = static_cast<int>(result.trials.size());
    const QString oldGains =
        link::translated("ui_current_loop", "P %1, I %2")
            .arg(formatSingle(result.oldProportionalGain), formatSingle(result.oldIntegralGain));
    const auto tell = [this](const QString& said) {
        m_ctx.messages.show(ui::Message(said, loopText(kAutoTune), ui::MessageButtons::Ok,
                                        ui::MessageIcon::Information));
    };
    // The plot goes back to the capture at the gains the drive has again.
    const auto showBefore = [this, &result] {
        if (result.before() != nullptr) showCapture(*result.before());
    };
    switch (result.outcome) {
        case TuneOutcome::Refused:
            return true;
        case TuneOutcome::Cancelled:
            showBefore();
            // A close stopped the tune: the window goes without more questions.
            if (!m_held.isHeld(kHeldClose)) {
                tell(link::translated("ui_current_loop",
                                      "Auto-tune stopped after %n tests; the old gains (%1) are "
                                      "back on the drive.",
                                      nullptr, tests)
                         .arg(oldGains));
            }
            return true;
        case TuneOutcome::TargetMissed:
            showBefore();
            tell(link::translated("ui_current_loop",
                                  "No gains met the target in %n tests; the old gains (%1) are "
                                  "back on the drive.",
                                  nullptr, tests)
                     .arg(oldGains));
            return true;
        case TuneOutcome::GaveUp:
            return false;
        case TuneOutcome::TargetMet:
            break;
    }
    // The other outcomes have returned by now. best is dereferenced without a check, so TargetMet
    // must come with a trial in it.
    const parameters::TuneTrial& best = *result.best;
    const QString before =
        result.before() != nullptr ? parameters::trialFigures(*result.before()) : QString();
    const QString question =
        link::translated("ui_current_loop",
                         "Auto-tune met the target in %n tests.\n\nBefore: %1\nAfter: %2\n\n"
                         "Keep the new gains? No puts back the old ones (%3).",
                         nullptr, tests)
            .arg(before, parameters::trialFigures(best), oldGains);
    const bool keep =
        m_ctx.messages.show(ui::Message(question, loopText(kAutoTune), ui::MessageButtons::YesNo,
                                        ui::MessageIcon::Information)) == ui::MessageAnswer::Yes;
    if (!keep) {
        showBefore();
        // The working values still hold the old gains, as the trials do not touch them, so only
        // the drive is written. Any result but Done counts as a failure, unlike a refused write in
        // runKey().
        return parameters::writeGains(m_ctx.link, result.oldProportionalGain,
                                      result.oldIntegralGain) == link::TxResult::Done;
    }
    // Kept as Enter in the boxes keeps a gain: box, working value, DriveParameters, register.
    showCapture(best);
    const struct {
        int box;
        float* value;
        float gain;
        int parameter;  // DriveParameters entry
        std::uint16_t reg;
    } gains[] = {
        {kProportionalBox, &values.ProportionalGain, best.proportionalGain,
         parameters::entry::kProportionalGain,
         parameters::StoredRegister(parameters::entry::kProportionalGain)},
        {kIntegralBox, &values.IntegralGain, best.integralGain, parameters::entry::kIntegralGain,
         parameters::StoredRegister(parameters::entry::kIntegralGain)},
    };
    // The proportional gain goes first, and the first write that is not Done ends the loop; if
    // that is the proportional one, the integral gain's box and value stay as they were.
    for (const auto& g : gains) {
        *g.value = g.gain;
        m_view.setBoxText(g.box, formatSingle(g.gain));
        m_ctx.state.DriveParameters[static_cast<std::size_t>(g.parameter)] = g.gain;
        const link::TxResult step = parameters::writeGain(m_ctx.link, g.reg, g.gain);
        if (step != link::TxResult::Refused) markGain(g.box, g.parameter, link::encodeWord(g.gain));
        if (step != link::TxResult::Done) return false;
    }
    return true;
}

// Records the trial's own gains, because the working values hold the old ones while a tune runs.
// The amplitude can come from the working values, as runTune() fixed it before the first trial.
void CurrentLoopController::showCapture(const parameters::TuneTrial& trial) {
    auto& values = m_session.values;
    values.SampleCount = static_cast<std::int16_t>(parameters::reg::kCaptureCount);
    m_session.capturedWith =
        CaptureConditions{trial.proportionalGain, trial.integralGain, values.TestValue};
    m_session.plot.LoadCapture(trial.capture, values.TestValue, m_view.picture(),
                               m_session.capturedWith);
    m_view.startDataSource();
}

// --- Pieces -------------------------------------------------------------------------------

void CurrentLoopController::failureTail() {
    // Set before the message appears, so an entry point reached while it is open already sees the
    // failure. None of these functions sets it back.
    m_failed = true;
    showCheckConnection(m_ctx.link, m_ctx.messages);
    m_ctx.state.link.CommFault = true;
    m_ctx.lamp.show(kLampIdle);
    m_view.disableWindow();
    m_view.stopDataSource();
}

// Sets CommFault after a success too: the run functions clear it when they start and both endings
// set it, so true does not by itself mean a fault.
void CurrentLoopController::endSequence() {
    m_ctx.lamp.show(kLampIdle);
    m_ctx.state.link.CommFault = true;
}

float CurrentLoopController::takeBox(int index, BoxLimit limit) {
    // Limits come before rounding. As a gain on Enter, 70000 becomes 65535 and -3 becomes 1; a
    // test value of 7 becomes 5, then 5 * 1024 = 5120 counts, which reads 5 again.
    float value = clampBoxValue(limit, Val(m_view.boxText(index)));
    // A box's number reaches the drive as the whole number the frame carries (halves to the
    // even neighbour): the box, the working value and the set show that number, not the typed
    // fraction. A gain "1.5" goes as 2 and reads 2; the test value goes in counts of 1/1024 A,
    // so "1.23456789" goes as 1264 and reads 1264 / 1024 = 1.234375 A.
    if (limit == BoxLimit::TestValue) {
        if (const std::optional<std::uint16_t> word =
                link::encodeWord(parameters::AmpsToCounts(value))) {
            value = parameters::CountsToAmps(static_cast<float>(*word));
        }
    } else if (const std::optional<std::uint16_t> word = link::encodeWord(value)) {
        value = static_cast<float>(*word);
    }
    m_view.setBoxText(index, formatSingle(value));
    return value;
}

}  // namespace veltrane::ui::current_loop
