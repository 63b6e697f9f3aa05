#include "recorder/sampler.h"

#include <algorithm>

#include "parameters/drive_diagnostics.h"

namespace veltrane::recorder {

namespace {
// The attempts of the windows that read these registers: the offset window 12, the error
// log 5 (which takes its reply without a post-wait).
constexpr int kReadingAttempts = 12;
constexpr int kRecordAttempts = 5;
}  // namespace

Sampler::Sampler(link::DriveLink& link, RegisterList registers, Requests requests)
    : m_link(link), m_registers(std::move(registers)), m_requestsAs(requests) {
    restartClock();
}

std::vector<Run> Sampler::runs() const {
    return RunsOf(m_registers, m_requestsAs == Requests::AsTheLinkTimes && m_link.fastTiming());
}

void Sampler::restartClock() {
    m_startUs = m_link.host().microsecondCount();
}

SampleOutcome Sampler::read(Sample& sample) {
    m_failedRun.reset();
    if (!m_link.mayPoll()) return SampleOutcome::Busy;
    if (m_link.portLost()) {
        m_failure.emplace();
        m_failure->reason = link::FailureReason::PortClosed;
        const std::vector<Run> all = runs();
        if (!all.empty()) m_failedRun = all.front();
        return SampleOutcome::GaveUp;
    }
    const link::DriveLink::Sequence sequence(m_link);
    // A sample is kept only when each answer could answer only its own request; one the line
    // made doubtful (a reply that came twice, or after its request was given up) is read
    // again once, the link now guarding each answer.
    for (int pass = 0;; ++pass) {
        link::DriveLink::Certainty certainty(m_link);
        Sample read;
        const SampleOutcome outcome = readOnce(read);
        if (outcome != SampleOutcome::Done) return outcome;
        if (certainty.certain()) {
            sample = std::move(read);
            return SampleOutcome::Done;
        }
        if (pass == 1) {
            certainty.failWithDoubt();
            m_failure = m_link.lastFailure();
            return SampleOutcome::GaveUp;
        }
    }
}

SampleOutcome Sampler::readOnce(Sample& read) {
    const std::uint64_t startUs = m_link.host().microsecondCount();
    read.timeS = static_cast<double>(startUs - m_startUs) / 1e6;
    read.values.reserve(m_registers.size());
    std::vector<std::uint16_t> values;
    for (const Run& run : runs()) {
        values.assign(static_cast<std::size_t>(run.count), 0);
        const bool record = IsErrorRecord(run.first);
        ++m_requests;
        const link::TxResult result = parameters::ReadRegisterRun(
            m_link, run.first, record ? kRecordAttempts : kReadingAttempts, !record, values);
        if (result == link::TxResult::Refused) return SampleOutcome::Busy;
        if (result != link::TxResult::Done) {
            m_failure = m_link.lastFailure();
            m_failedRun = run;
            return SampleOutcome::GaveUp;
        }
        read.values.insert(read.values.end(), values.begin(), values.end());
    }
    return SampleOutcome::Done;
}

}  // namespace veltrane::recorder
