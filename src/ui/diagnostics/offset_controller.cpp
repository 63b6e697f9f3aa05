#include "ui/diagnostics/offset_controller.h"

#include <QStringList>

#include "parameters/drive_diagnostics.h"
#include "parameters/drive_records.h"
#include "ui/diagnostics/offset_layout.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::diagnostics {

namespace {
// After a completed clear the count starts again here, so later clears come a tick sooner.
constexpr std::int16_t kClearAfterTicks = 2;
}  // namespace

OffsetController::OffsetController(UiContext ctx, OffsetView& view) : m_ctx(ctx), m_view(view) {}

OffsetController::~OffsetController() = default;

void OffsetController::Open() {
    m_stopTicks = 0;
}

void OffsetController::ToggleReading() {
    if (m_closed) return;
    if (m_view.caption() == OffsetText(kReadCaption)) {
        m_view.setTimer(OffsetTimer::Timer1, true, kPollIntervalMs);
        m_view.setTimer(OffsetTimer::Timer2, false, 0);
        m_view.setCaption(OffsetText(kStopCaption));
    } else {
        stopReading();
    }
}

void OffsetController::stopReading() {
    m_view.setTimer(OffsetTimer::Timer1, false, 0);
    m_view.setCaption(OffsetText(kReadCaption));
    m_view.setTimer(OffsetTimer::Timer2, true, kStopTickMs);
}

void OffsetController::PollOffsets() {
    if (m_closed || m_tickRunning) return;  // the previous tick or its message is still up
    if (!m_ctx.link.mayPoll()) {
        // Another window waits on the line: this tick follows once it is free. A command's
        // questions and closing message use no line: the readings go on in them.
        m_held.holdPoll(kHeldTick, [this] {
            if (m_view.timerEnabled(OffsetTimer::Timer1)) PollOffsets();
        });
        return;
    }
    {
        link::DriveLink::Sequence sequence(m_ctx.link);
        m_tickRunning = true;
        runPoll();
        m_tickRunning = false;
        m_abandonTick = false;
    }
    if (m_closeHeld) {
        m_closeHeld = false;
        m_view.reissueClose();
    }
}

void OffsetController::runPoll() {
    for (const parameters::Reading& reading : parameters::kReadings) {
        if (m_abandonTick) return;  // the window is closing
        std::uint16_t value = 0;
        switch (parameters::ReadLiveReading(m_ctx.link, reading.reg, value)) {
            case link::TxResult::Done:
                m_view.setBoxText(reading.reg, ReadingText(reading.reg, value));
                continue;
            case link::TxResult::Refused:
                return;
            case link::TxResult::GaveUp:
                break;
        }
        // A closed or vanished port gives the same answer every tick: polling stops with
        // one message and "Read" starts it again once the port is open.
        if (!m_ctx.link.port().isOpen()) stopReading();
        showCheckConnection(m_ctx.link, m_ctx.messages);
        m_ctx.state.link.CommFault = true;
        m_ctx.lamp.show(kLampIdle);
        return;  // the remaining registers keep their old readings
    }
}

void OffsetController::StopTick() {
    if (m_stopTicks > kClearAfterTicks && !m_view.timerEnabled(OffsetTimer::Timer1) &&
        m_view.timerInterval(OffsetTimer::Timer1) == 0) {
        for (const parameters::Reading& reading : parameters::kReadings) {
            m_view.setBoxText(reading.reg, IsDebugState(reading.reg) ? OffsetText(kStopRead)
                                                                     : QStringLiteral("0"));
        }
        m_view.setTimer(OffsetTimer::Timer2, false, 0);
        m_stopTicks = 0;
    }
    ++m_stopTicks;
}

bool OffsetController::requestClose() {
    if (!m_tickRunning) return true;
    m_abandonTick = true;
    m_closeHeld = true;
    return false;
}

void OffsetController::Close() {
    m_closed = true;
    m_view.setTimer(OffsetTimer::Timer1, false, 0);
    m_ctx.link.WaitMs(kOffsetCloseWaitMs);
}

QString OffsetController::readingsLine() const {
    QStringList pairs;
    for (const parameters::Reading& reading : parameters::kReadings) {
        QString value = m_view.boxText(reading.reg);
        // The debug state goes as a number, so that the line reads as plain pairs.
        if (IsDebugState(reading.reg)) {
            value = value == OffsetText(kDebuging) ? QStringLiteral("1") : QStringLiteral("0");
        }
        pairs << parameters::ReadingKey(reading) + QLatin1Char('=') + value;
    }
    return pairs.join(QLatin1Char(' '));
}

}  // namespace veltrane::ui::diagnostics
