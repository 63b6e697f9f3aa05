/*
 * Samples the drive's registers on a timer tick, keeps the samples in a recording and, when asked,
 * streams them to a CSV file as well. Several flags (open, paused, sampling, a waiting dialog, a
 * held poll) decide together whether the timer runs, and updateSampling() must follow a change to
 * them. Reading a sample can let other events in, so closes and dialogs that arrive meanwhile are
 * put off until the read has returned. A failed link or file stops the recording for good, while
 * its samples can still be viewed, zoomed and measured.
 */
#include "ui/recorder/recorder_controller.h"

#include <algorithm>
#include <utility>

#include "link/translation.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/services.h"

namespace veltrane::ui::recorder {

namespace rec = veltrane::recorder;

namespace {
// Shown at first: the analog input and the three potentiometers' neighbours, 34..38.
bool shownAtFirst(std::uint16_t reg) {
    return reg >= 34 && reg <= 38;
}

// A line of the recorder's core as a message box says it: "Cannot write ... .".
QString AsSentence(const QString& line) {
    return line.left(1).toUpper() + line.mid(1) + QLatin1Char('.');
}
// Why the recording stopped, in the status line's words: the port's loss, a drive that
// stopped answering, or what came instead of its answers.
QString stopReason(const std::optional<link::LinkFailure>& failure) {
    // The port's loss goes first because it has wording of its own. No failure, a silent one and
    // one without a description all end in the general text below.
    if (failure && failure->reason == link::FailureReason::PortClosed) {
        return link::portWentAwayText();
    }
    const QString described =
        failure && !failure->silent() ? link::describeFailure(*failure) : QString();
    return described.isEmpty() ? link::translated("ui_recorder", "the drive stopped answering")
                               : described;
}

}  // namespace

QString recorderTitle() {
    return link::translated("ui_recorder", "Recorder");
}

QString closeWaitsText() {
    return link::translated("ui_recorder", "Recorder closes when the link is free");
}

RecorderController::RecorderController(UiContext ctx, RecorderView& view)
    : m_ctx(ctx),
      m_view(view),
      m_sampler(ctx.link, rec::AllRecordable()),
      m_recording(m_sampler.registers()) {
    // One flag for each register, in the sampler's order, so that a column number serves both
    // m_shown and the recording.
    for (const std::uint16_t reg : m_sampler.registers()) m_shown.push_back(shownAtFirst(reg));
}

RecorderController::~RecorderController() = default;

void RecorderController::Open() {
    m_open = true;
    m_sampler.restartClock();
    updateStatus();
    updateSampling();
}

void RecorderController::updateSampling() {
    // Worked out afresh from all the conditions, so callers need not know which of them changed.
    // SampleTick() tests the same ones again, since a tick may still arrive after the timer was
    // told to rest.
    m_view.setSampling(m_open && !m_paused && !stopped() && !m_held.isHeld(kHeldSampling) &&
                       !m_sampling && !m_dialog);
}

void RecorderController::SampleTick() {
    if (!m_open || m_paused || stopped() || m_sampling || m_held.isHeld(kHeldSampling) ||
        m_dialog) {
        return;
    }
    if (!m_ctx.link.mayPoll()) {
        // Another window's transaction or sequence, or events held back until the link is
        // idle (a click, the program's close): the timer rests until they have run. A
        // command's questions and closing message use no line: the samples go on in them.
        if (!m_restingSinceUs) m_restingSinceUs = m_ctx.link.host().microsecondCount();
        // Held before updateSampling() is called, because isHeld(kHeldSampling) is what switches
        // the timer off there.
        m_held.holdPoll(kHeldSampling, [this] { updateSampling(); });
        updateSampling();
        return;
    }
    rec::Sample read;
    // Up for the whole read: a tick that comes inside its wait returns early, requestClose() puts
    // the close off, and betweenSamples() leaves the dialog to the code after the read.
    m_sampling = true;
    updateSampling();
    const std::uint64_t startUs = m_ctx.link.host().microsecondCount();
    const rec::SampleOutcome outcome = m_sampler.read(read);
    const std::uint64_t endUs = m_ctx.link.host().microsecondCount();
    m_sampling = false;
    // Not run directly from here, so that this tick finishes its work on the sample first.
    if (m_dialog) m_view.later([this] { runDialog(); });
    // The close was refused during the read. The sample is dropped, and the progress text is
    // cleared only if it is still the recorder's own. Nothing may follow reissueClose() here but
    // the return.
    if (m_closeHeld) {
        m_closeHeld = false;
        m_open = false;
        if (m_ctx.link.progress().text() == closeWaitsText()) m_ctx.link.progress().clear();
        m_view.reissueClose();
        return;
    }
    switch (outcome) {
        case rec::SampleOutcome::Done:
            read.gapS = unavoidableGapS(startUs, endUs);
            m_recording.append(read);
            // The sample is in the recording already, so a file that cannot take it costs only the
            // file's copy; stopFile() then stops the recording too.
            if (m_csv && !m_csv->add(read, nowMs())) stopFile();
            m_view.setRate(rateText());
            m_view.samplesChanged();
            break;
        // Nothing is recorded and nothing stops: the next tick tries again.
        case rec::SampleOutcome::Busy:
            break;
        case rec::SampleOutcome::GaveUp:
            // Stopped before the message is shown, so that no tick starts another sample while it
            // is up.
            stopWith(stopReason(m_sampler.failure()));
            showCheckConnection(m_ctx.link, m_ctx.messages);
            break;
    }
    updateSampling();
}

double RecorderController::unavoidableGapS(std::uint64_t startUs, std::uint64_t endUs) {
    // A sample held up has its time from its start: the pause lies after it, before the next.
    double gapS = std::exchange(m_heldUpS, 0.0);
    if (m_restingSinceUs) {
        gapS += static_cast<double>(startUs - *m_restingSinceUs) / 1e6;
        m_restingSinceUs.reset();
    }
    // A sample is held up when it took more than twice the usual and a second more: its
    // wait ran a dialog or another window's work to its end.
    const std::uint64_t took = endUs - startUs;
    // With a usual 50,000 µs the limit is 1,100,000 µs. A sample that took 3,000,000 µs leaves
    // 2.95 s for the next one's gap and does not change the usual time. While the usual time is 0,
    // no sample counts as held up.
    if (m_usualSampleUs > 0 && took > 2 * m_usualSampleUs + 1'000'000) {
        m_heldUpS = static_cast<double>(took - m_usualSampleUs) / 1e6;
    } else {
        m_usualSampleUs = took;
    }
    // Shorter pauses are reported as 0, which leaves them unmarked.
    return gapS >= kMarkedGapS ? gapS : 0.0;
}

void RecorderController::betweenSamples(std::function<void()> dialog) {
    if (m_dialog) return;  // one is on its way already
    // A waiting dialog also keeps new samples from starting, until runDialog() takes it.
    m_dialog = std::move(dialog);
    updateSampling();
    // Inside a sample's wait the dialog follows the sample's end.
    if (!m_sampling) m_view.later([this] { runDialog(); });
}

void RecorderController::runDialog() {
    // More than one call may be under way for the same dialog, and Close() may have dropped it;
    // the later call finds nothing to do.
    if (!m_dialog) return;
    if (m_sampling || m_ctx.link.isBusy()) {
        // Come inside a wait: the next turn of the idle link.
        m_held.hold(kHeldDialog, [this] { m_view.later([this] { runDialog(); }); });
        return;
    }
    const std::function<void()> dialog = std::move(m_dialog);
    // Emptied before the dialog runs: otherwise sampling would stay off inside it, and
    // betweenSamples() would refuse a dialog that it asks for. A moved-from std::function is not
    // certain to be empty, so it is cleared explicitly.
    m_dialog = nullptr;
    updateSampling();  // the samples go on inside the dialog
    dialog();
}

void RecorderController::stopWith(const QString& reason) {
    // The recording is stopped before endFile(), which may show a message. A last time of 12.3456
    // reads "Stopped at 12.346 s: ...".
    m_recording.stop(link::translated("ui_recorder", "Stopped at %1 s: %2")
                         .arg(m_recording.lastTimeS(), 0, 'f', 3)
                         .arg(reason));
    endFile();
    updateStatus();
    m_view.samplesChanged();
}

std::uint64_t RecorderController::nowMs() const {
    return m_ctx.link.host().microsecondCount() / 1000;
}

// Needs an open m_csv, which it dereferences unchecked by itself. Returns the failure's text,
// empty when the file was completed.
QString RecorderController::finishFile() {
    const QString failed = rec::FinishCsvFile(*m_csv, m_file);
    m_csv.reset();
    m_view.setRecordingToFile(false);
    return failed;
}

void RecorderController::endFile() {
    if (!m_csv) return;
    const QString failed = finishFile();
    if (failed.isEmpty()) return;
    m_ctx.messages.show(ui::Message(AsSentence(failed), recorderTitle(), ui::MessageButtons::Ok,
                                    ui::MessageIcon::Warning));
}

void RecorderController::stopFile() {
    // Finishing the file first empties m_csv, so endFile() inside stopWith() does nothing and the
    // failure is told once, by the message below.
    const QString failed = finishFile();
    stopWith(link::translated("ui_recorder", "cannot write %1").arg(m_file.file().path()));
    m_ctx.messages.show(
        ui::Message(link::translated("ui_recorder", "The recording stopped: %1.").arg(failed),
                    recorderTitle(), ui::MessageButtons::Ok, ui::MessageIcon::Warning));
}

void RecorderController::togglePause() {
    if (stopped()) return;
    m_paused = !m_paused;
    updateStatus();
    updateSampling();
}

void RecorderController::updateStatus() {
    // A stop outranks a pause: its reason is shown even if the recording was paused before.
    if (const auto& reason = m_recording.stopReason()) {
        m_view.setStatus(*reason);
    } else {
        m_view.setStatus(m_paused ? link::translated("ui_recorder", "Paused")
                                  : link::translated("ui_recorder", "Recording"));
    }
    m_view.setPaused(m_paused, stopped());
}

// Returns an empty text on success, otherwise the sentence to show. A file still being written is
// ended first.
QString RecorderController::recordToFile(const QString& path) {
    stopRecordingToFile();
    const QString why = m_file.open(path);
    if (!why.isEmpty())
        return AsSentence(link::translated("ui_recorder", "cannot write %1: %2").arg(path, why));
    const std::uint64_t now = nowMs();
    m_csv = std::make_unique<rec::CsvStream>(m_file, m_recording.registers(), now,
                                             rec::CsvLayout::RecordingWithGaps);
    // The samples so far go first.
    rec::Sample past;
    for (std::size_t i = 0; i < m_recording.size(); ++i) {
        past.timeS = m_recording.times()[i];
        past.gapS = m_recording.gapBefore(i);
        // The same Sample is reused for each row, so the values of the row before must go.
        past.values.clear();
        for (std::size_t c = 0; c < m_recording.registers().size(); ++c) {
            past.values.push_back(m_recording.column(static_cast<int>(c))[i]);
        }
        // A failed row only ends the copying; the check after the loop reports it.
        if (!m_csv->add(past, now)) break;
    }
    // Handed over at once: the file shows that it takes them, or says why not.
    if (m_csv->failed() || !m_csv->finish()) return AsSentence(finishFile());
    m_view.setRecordingToFile(true);
    return {};
}

void RecorderController::stopRecordingToFile() {
    endFile();
}

bool RecorderController::requestClose() {
    if (m_sampling) {
        // The sample's read is still running further up the stack. SampleTick() asks for the close
        // again once it has returned.
        m_closeHeld = true;
        m_ctx.link.progress().report(closeWaitsText());
        return false;
    }
    return true;
}

void RecorderController::Close() {
    m_open = false;
    // A runDialog() that is already scheduled then finds nothing to run.
    m_dialog = nullptr;
    updateSampling();
    endFile();
}

void RecorderController::setShown(int column, bool shown) {
    m_shown.at(static_cast<std::size_t>(column)) = shown;
    m_view.samplesChanged();
}

std::vector<int> RecorderController::shownColumns() const {
    std::vector<int> columns;
    for (std::size_t c = 0; c < m_shown.size(); ++c) {
        if (m_shown[c]) columns.push_back(static_cast<int>(c));
    }
    return columns;
}

TimeSpan RecorderController::span() const {
    // While following, the visible span is derived from the latest time and may differ from
    // m_span. That is why zoom() and pan() start from span() and not from the member.
    return m_following ? Following(m_span, m_recording.lastTimeS()) : m_span;
}

void RecorderController::zoom(double atS, double factor) {
    m_span = Zoomed(span(), atS, factor, m_recording.lastTimeS());
    m_following = false;
    m_view.samplesChanged();
}

void RecorderController::pan(double fraction) {
    m_span = Panned(span(), fraction, m_recording.lastTimeS());
    // Panned up to the latest samples: following them again.
    m_following = m_span.toS >= std::max(m_recording.lastTimeS(), 1.0);
    m_view.samplesChanged();
}

void RecorderController::fullView() {
    m_span = FullSpan(m_recording.lastTimeS());
    // A recording of 3 s is shown on an axis that reaches at least 10 s, which leaves room for the
    // samples to come.
    m_span.toS = std::max(m_span.toS, 10.0);
    m_following = true;
    m_view.samplesChanged();
}

void RecorderController::setCursor(int which, double timeS) {
    m_cursors.at(static_cast<std::size_t>(which)) = std::max(0.0, timeS);
    m_view.samplesChanged();
}

QString RecorderController::figuresText() const {
    if (!m_cursors[0] || !m_cursors[1]) {
        return link::translated("ui_recorder",
                                "Cursors: click to set A, Shift+click (or right-click) to set B");
    }
    const double a = *m_cursors[0];
    const double b = *m_cursors[1];
    QString text = link::translated("ui_recorder", "A %1 s   B %2 s   B - A %3 s")
                       .arg(a, 0, 'f', 3)
                       .arg(b, 0, 'f', 3)
                       .arg(b - a, 0, 'f', 3) +
                   QLatin1Char('\n');
    for (const int c : shownColumns()) {
        const QString name = rec::ColumnName(m_recording.registers()[static_cast<std::size_t>(c)]);
        const auto figures = m_recording.figures(c, a, b);
        if (!figures) {
            text +=
                link::translated("ui_recorder", "%1: no samples between the cursors").arg(name) +
                QLatin1Char('\n');
            continue;
        }
        // The difference B - A: the figures give later minus earlier.
        const int difference = b >= a ? figures->difference : -figures->difference;
        text += link::translated("ui_recorder", "%1: min %2  max %3  mean %4  B - A %5")
                    .arg(name)
                    .arg(figures->min)
                    .arg(figures->max)
                    .arg(figures->mean, 0, 'f', 1)
                    .arg(difference) +
                QLatin1Char('\n');
    }
    return text.trimmed();
}

QString RecorderController::readoutAt(double timeS) const {
    const auto& times = m_recording.times();
    QString text = QStringLiteral("%1 s").arg(timeS, 0, 'f', 3);
    // Before the first sample there is no value to show. This also ensures that the index below
    // cannot fall under zero.
    if (times.empty() || timeS < times.front()) return text;
    // Finds the latest sample at or before timeS, which needs ascending times. With samples at
    // 0.0, 0.1 and 0.2, a time of 0.15 finds position 2 and reads index 1.
    const auto after = std::upper_bound(times.begin(), times.end(), timeS);
    const auto index = static_cast<std::size_t>(after - times.begin()) - 1;
    for (const int c : shownColumns()) {
        text += QStringLiteral("  %1 %2")
                    .arg(rec::RegisterKey(m_recording.registers()[static_cast<std::size_t>(c)]))
                    .arg(m_recording.column(c)[index]);
    }
    return text;
}

QString RecorderController::rateText() const {
    const auto rate = m_recording.rate();
    // Without a rate yet, the text is empty rather than a zero.
    if (!rate) return {};
    return m_rateFormat.arg(*rate, 0, 'f', 1);
}

}  // namespace veltrane::ui::recorder
