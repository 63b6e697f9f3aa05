#pragma once

#include <cstdint>

#include <QString>

#include "ui/diagnostics/offset_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::diagnostics {

inline constexpr int kPollIntervalMs = 500;
inline constexpr int kStopTickMs = 500;
inline constexpr int kOffsetCloseWaitMs = 500;

// The offset window's logic: "Read" polls the live readings every 500 ms until "Stop"; a
// moment after "Stop" the boxes are cleared.
//
// Poll ticks never overlap: a tick that comes while the previous one (or its message) is
// still running is skipped; one that comes while another window waits on the line is held
// back (once) and runs when the line is idle, if the window still reads then. A close during
// a tick is held back: the tick stops after its current register and the close follows.
//
// A port that is closed or has vanished ends the polling with one message (the button reads
// "Read" again); a drive that is merely silent gets a message per failed tick, and polling
// goes on.
class OffsetController : private NotCopied {
public:
    OffsetController(UiContext ctx, OffsetView& view);
    ~OffsetController();

    // The window's load.
    void Open();
    // The click of `cmdBegin`.
    void ToggleReading();
    // Timer1's tick.
    void PollOffsets();
    // Timer2's tick.
    void StopTick();

    // Asked before a close goes ahead. False: a poll is on the line; it stops after its
    // current register and the view is asked to close again.
    bool requestClose();
    // The window's unload; it never refuses.
    void Close();

    std::int16_t StopTicks() const { return m_stopTicks; }
    bool polling() const { return m_tickRunning; }
    // The readings as one line of name=value pairs ("analog=2048 external_pot=1000 ...
    // debug=0"), as the boxes show them.
    QString readingsLine() const;

private:
    enum HeldEvent : int { kHeldTick };

    void runPoll();
    void stopReading();

    UiContext m_ctx;
    OffsetView& m_view;
    HeldEvents m_held{m_ctx.link};
    std::int16_t m_stopTicks = 0;
    bool m_tickRunning = false;
    bool m_abandonTick = false;
    bool m_closeHeld = false;
    bool m_closed = false;
};

}  // namespace veltrane::ui::diagnostics
