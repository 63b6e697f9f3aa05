#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/drive_link.h"
#include "parameters/gain_tuner.h"
#include "parameters/step_test.h"
#include "ui/current_loop/box_limits.h"
#include "ui/current_loop/current_loop_view.h"
#include "ui/current_loop/session.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/key_code.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::current_loop {

// Character codes the boxes' key handlers see.
using ui::kKeyBackspace;
using ui::kKeyEnter;
using ui::kKeyPoint;

inline constexpr int kProportionalBox = 0;
inline constexpr int kIntegralBox = 1;
inline constexpr int kTestValueBox = 2;

// The current-loop tuning window's logic: reading and writing the current-loop gains and
// the step test whose capture goes to the response plot.
//
// Every exchange is a 12-attempt transaction at device address 1. The window runs one
// transaction at a time: an operation that arrives while the link is busy (an Enter, a
// click on "Test", the window's opening or its close, coming from inside a wait of this or
// another window) is held back and runs once the link is idle. CommFault is the window's
// idle indication: false while one of its sequences runs, true otherwise.
class CurrentLoopController : private NotCopied {
public:
    CurrentLoopController(UiContext ctx, CurrentLoopSession& session, CurrentLoopView& view);
    ~CurrentLoopController();

    // The window's load: reads both gains.
    void Open();
    // The window's unload: ends test mode on the drive. It never cancels the close; the
    // window calls it only after requestClose() said yes.
    void Close();
    // A key typed into box index (0..2): the key to pass on to the box, or 0 to drop it.
    // Enter in a gain box writes the gain.
    int KeyPress(int index, int key);
    // The click of "Test".
    void Test();

    // Ctrl+T: after the user's confirmation, a series of step tests that searches the gains
    // for the quickest rise within the overshoot target (GainTuner), each capture drawn as it
    // comes; at the end the user keeps the new gains or puts the old ones back.
    void AutoTune();
    // Esc, or "Cancel" (Command1 while tuning): the tune stops after the running test.
    void CancelTune();
    // A modal dialog of the window (the file to save the response to) opens only between
    // transactions: asked for inside a wait (another window's, the recorder's sample), its
    // event loop would hold that wait up until it closed, so it opens once the link is idle.
    void betweenTransactions(std::function<void()> dialog);
    bool tuning() const { return m_tuner != nullptr; }

    // Asked before a close goes ahead. True: close now (and call Close()). False: the link is
    // busy; the close is held back and the view is asked to re-issue it once the link is idle,
    // so test mode still ends on the wire after the running transactions.
    bool requestClose();

    // A transaction gave up: the window is disabled and stays inert until it is closed.
    bool failed() const { return m_failed; }
    CurrentLoopSession& session() { return m_session; }

private:
    // The gain boxes show the set's gains, writing nothing: what the drive holds after a
    // whole-set command.
    void showTheGains();
    // Gain box index shows entry parameter as the word shown: marked "not on the drive" while
    // the drive confirmed another word, unmarked otherwise; the word is kept for markAgain().
    void markGain(int index, int parameter, std::optional<std::uint16_t> shown);
    void markAgain();
    // What is held back while the link is busy; an Enter per box, kHeldEnter + its index.
    enum HeldEvent : int { kHeldOpen, kHeldTest, kHeldTune, kHeldClose, kHeldDialog, kHeldEnter };

    void runOpen();
    void runKey(int index, int key);
    void runTest();
    void runTune();
    void showCapture(const parameters::TuneTrial& trial);
    bool keepOrPutBack(const parameters::TuneResult& result);
    void failureTail();
    void endSequence();
    // Reads box index, brings its number into limit and shows the result in the box.
    float takeBox(int index, BoxLimit limit);

    UiContext m_ctx;
    CurrentLoopSession& m_session;
    CurrentLoopView& m_view;
    HeldEvents m_held{m_ctx.link};
    bool m_failed = false;
    bool m_closed = false;
    parameters::GainTuner* m_tuner = nullptr;  // the running auto-tune
    // What each gain box was last marked for: its entry and the word it shows.
    struct ShownGain {
        int parameter = -1;
        std::optional<std::uint16_t> word;
    };
    std::array<ShownGain, 2> m_shownGains{};
};

// The key filter of the boxes: Backspace, '.', the digits and Enter pass, nothing else.
bool isBoxKey(int key);

}  // namespace veltrane::ui::current_loop
