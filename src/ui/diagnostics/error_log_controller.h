#pragma once

#include <memory>

#include <QString>

#include "parameters/drive_diagnostics.h"
#include "ui/diagnostics/error_log_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::diagnostics {

inline constexpr int kReleaseProtection = 0;  // Command1(0)
inline constexpr int kClearAllRecords = 1;    // Command1(1)
inline constexpr int kBlinkIntervalMs = 200;

// The error log window's logic: the ten error records as LEDs, the red LEDs of record 0
// blinking one after another, and the two commands on register 16.
//
// One transaction of this window at a time: the load and the commands run only while the
// link is idle; a command clicked while anything waits on the link (a load, another command,
// another window's transaction) is held back and runs once it is idle.
//
// A blink pass carries no data, so it never holds the line: it waits on a timer, not in a
// wait of the link. Commands and other windows' transactions run during a pass, and a pass
// goes on during their waits.
//
// `BlinkBusy` guards the close as the drive tool always did: a close that comes while the
// records are being read or a blink pass runs is refused; a pass that finds it refused
// closes the window itself.
class ErrorLogController : private NotCopied {
public:
    ErrorLogController(UiContext ctx, ErrorLogView& view);
    ~ErrorLogController();

    // The window's load: reads the records.
    void Open();
    // The click of Command1(index): 0 "Release Protection", 1 "Clear All Records".
    void Command(int index);
    // Timer1's tick: starts one blink pass over the red LEDs of record 0, unless one runs.
    void BlinkTick();
    // A blink pass is under way (an LED of record 0 is dark, or about to be shown again).
    bool blinking() const { return m_inPass; }

    enum class CloseAnswer {
        Allow,   // the window may go now
        Refuse,  // refused (BlinkBusy); lost, or carried out by the running blink pass
        Later,   // agreed, but this window's transaction is still on the line: the window
                 // is closed once it has ended
    };
    // The window's unload.
    CloseAnswer Close();

    bool BlinkBusy() const { return m_blinkBusy; }
    bool failed() const { return m_failed; }
    // The last records read, for the LEDs' tooltips and the copy.
    const parameters::ErrorRecords& records() const { return m_records; }
    bool hasRecords() const { return m_hasRecords; }
    // The ten records as text, one line each ("Record 0: 0x0009 Over Current, Phase Error").
    QString recordsText() const;

private:
    // What is held back: the load, and each command as kHeldCommand + its index.
    enum HeldEvent : int { kHeldLoad, kHeldCommand };

    void LoadErrorLog();
    void runCommand(int index);
    void failureTail();
    void paint();
    // Darkens the first red LED of record 0 from index first on; ends the pass when none is.
    void blinkFrom(int first);
    void blinkShown(int index);
    // Runs the window's own transactions; closes a window whose close came meanwhile.
    template <typename Fn>
    void own(Fn&& fn);

    UiContext m_ctx;
    ErrorLogView& m_view;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    parameters::ErrorRecords m_records{};
    bool m_hasRecords = false;
    bool m_blinkBusy = false;
    bool m_inPass = false;
    bool m_failed = false;
    bool m_closed = false;
    bool m_closeAfterOwn = false;
    int m_ownDepth = 0;  // this window's load or command is running
    HeldEvents m_held{m_ctx.link};
};

}  // namespace veltrane::ui::diagnostics
