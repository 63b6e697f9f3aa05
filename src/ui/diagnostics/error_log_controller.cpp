#include "ui/diagnostics/error_log_controller.h"

#include <QStringList>

#include "link/translation.h"
#include "parameters/drive_records.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::diagnostics {

ErrorLogController::ErrorLogController(UiContext ctx, ErrorLogView& view)
    : m_ctx(ctx), m_view(view) {}

ErrorLogController::~ErrorLogController() = default;

template <typename Fn>
void ErrorLogController::own(Fn&& fn) {
    {
        // The sequence ends after the body: what was held back meanwhile runs only then.
        link::DriveLink::Sequence sequence(m_ctx.link);
        ++m_ownDepth;
        fn();
        --m_ownDepth;
    }
    if (m_ownDepth == 0 && m_closeAfterOwn) {
        m_closeAfterOwn = false;
        m_view.closeWindow();
    }
}

void ErrorLogController::Open() {
    if (m_closed) return;
    // A close before the records are in is refused, as during the read itself.
    m_blinkBusy = true;
    if (m_ctx.link.isBusy()) {
        // Opened from inside another window's wait: the read follows once the line is free.
        m_held.hold(kHeldLoad, [this] { Open(); });
        return;
    }
    own([this] { LoadErrorLog(); });
}

void ErrorLogController::LoadErrorLog() {
    m_blinkBusy = true;
    parameters::ErrorRecords records{};
    switch (parameters::ReadErrorRecords(m_ctx.link, records)) {
        case link::TxResult::Done:
            break;
        case link::TxResult::GaveUp:
            failureTail();
            return;
        case link::TxResult::Refused:
            return;  // the entry points hold back while the line is busy; nothing was sent
    }
    m_records = records;
    m_hasRecords = true;
    paint();
    m_view.startBlinkTimer(kBlinkIntervalMs);
    // BlinkBusy stays true until the first blink pass has ended.
}

void ErrorLogController::paint() {
    for (int k = 0; k < kRecords; ++k) {
        const std::uint8_t flags = parameters::ErrorFlags(m_records[static_cast<std::size_t>(k)]);
        for (int r = 0; r < kRows; ++r) {
            if (!RowPainted(r)) continue;
            m_view.setLedColour(LedIndex(k, r), ((flags >> r) & 1U) != 0 ? kLedRed : kLedGreen);
        }
    }
}

void ErrorLogController::Command(int index) {
    if (index != kReleaseProtection && index != kClearAllRecords) return;
    if (m_closed || m_failed) return;
    if (m_ctx.link.isBusy()) {
        // A load, a command, a blink pass or another window waits on the line: the click
        // waits for it. A second click on the same button meanwhile adds nothing.
        m_held.hold(kHeldCommand + index, [this, index] { Command(index); });
        return;
    }
    own([this, index] { runCommand(index); });
}

void ErrorLogController::runCommand(int index) {
    const auto command = index == kClearAllRecords ? parameters::ErrorLogCommand::ClearAllRecords
                                                   : parameters::ErrorLogCommand::ReleaseProtection;
    switch (parameters::SendErrorLogCommand(m_ctx.link, command)) {
        case link::TxResult::Done:
            // A window closed while the drive answered does not read again.
            if (!m_closeAfterOwn) LoadErrorLog();
            return;
        case link::TxResult::GaveUp:
            failureTail();  // the old LEDs stay
            return;
        case link::TxResult::Refused:
            return;
    }
}

void ErrorLogController::failureTail() {
    // The error log leaves CommFault and the lamp alone, and BlinkBusy as it is.
    m_failed = true;
    showCheckConnection(m_ctx.link, m_ctx.messages);
    m_view.disableWindow();
    m_view.stopBlinkTimer();
}

void ErrorLogController::BlinkTick() {
    // Timer ticks that come while a pass runs do not start a second pass.
    if (m_inPass || m_closed) return;
    m_inPass = true;
    m_blinkBusy = true;
    blinkFrom(0);
}

void ErrorLogController::blinkFrom(int first) {
    for (int i = first; i < kRows; ++i) {
        if (m_view.ledColour(i) != kLedRed) continue;
        m_view.setLedVisible(i, false);
        // Dark for 200 ms. A timer, not a wait: a wait in the middle of another window's
        // transaction would hold that transaction until the LED is back.
        m_ctx.link.host().postAfter(kBlinkIntervalMs,
                                    [this, alive = std::weak_ptr<int>(m_alive), i] {
                                        if (!alive.expired()) blinkShown(i);
                                    });
        return;
    }
    m_blinkBusy = false;
    m_inPass = false;
}

void ErrorLogController::blinkShown(int index) {
    // Shown again even where the design hides the row.
    m_view.setLedVisible(index, true);
    if (!m_blinkBusy) {
        // A close was refused during the pass: the pass carries it out.
        m_inPass = false;
        m_view.stopBlinkTimer();
        m_view.closeWindow();
        return;
    }
    blinkFrom(index + 1);
}

ErrorLogController::CloseAnswer ErrorLogController::Close() {
    if (m_closed) return CloseAnswer::Allow;
    if (m_blinkBusy) {
        m_blinkBusy = false;
        return CloseAnswer::Refuse;
    }
    // A second close inside the same blink wait: the pass is still on the way to its check
    // and closes the window there.
    if (m_inPass) return CloseAnswer::Refuse;
    m_view.stopBlinkTimer();
    if (m_ownDepth > 0) {
        // The window's command is still on the line; it must not lose its window under it.
        m_closeAfterOwn = true;
        return CloseAnswer::Later;
    }
    m_closed = true;
    m_ctx.windows.ToolWindowOpen = false;
    return CloseAnswer::Allow;
}

QString ErrorLogController::recordsText() const {
    // A copy for a report or a support request reads the same in every language.
    const link::SourceTexts english;
    QStringList lines;
    for (int k = 0; k < kRecords; ++k) {
        lines << parameters::DescribeErrorRecord(k, m_records[static_cast<std::size_t>(k)]);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace veltrane::ui::diagnostics
