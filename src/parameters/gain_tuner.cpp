#include "parameters/gain_tuner.h"

#include "link/translation.h"

#include <algorithm>
#include <cmath>

#include "parameters/loop_model.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

constexpr int kGridProportional = 60;
constexpr int kGridIntegral = 41;
constexpr int kRefinePoints = 21;
// The first proposals aim at 80 % of the allowed overshoot: the model is fitted, not known.
constexpr float kStartMargin = 0.8F;
constexpr float kTightenMargin = 0.7F;
// Settling must come before the last tenth of the predicted capture to count.
constexpr float kSettleMargin = 0.9F;
// A test improves the result when it rises at least this much quicker than the best so far.
constexpr float kImprovement = 0.995F;
// The search stops after this many tests in a row that do not improve the result.
constexpr int kStaleTests = 2;

struct Gains {
    float p = 0.0F;
    float i = 0.0F;
    bool operator==(const Gains&) const = default;
};

bool meets(const StepMetrics& m, float maxOvershoot, std::size_t samples, float settleFraction) {
    return m.overshootPercent && *m.overshootPercent <= maxOvershoot && m.riseSamples &&
           m.settlingSamples &&
           static_cast<float>(*m.settlingSamples) <=
               settleFraction * static_cast<float>(samples - 1);
}

// How far a predicted response is from the target, for when nothing meets it.
float shortfall(const StepMetrics& m, float maxOvershoot, std::size_t samples) {
    float miss = 0.0F;
    miss += m.overshootPercent ? std::max(0.0F, *m.overshootPercent - maxOvershoot) : 100.0F;
    miss += m.settlingSamples ? 0.0F : 50.0F;
    miss += m.riseSamples ? 0.0F : static_cast<float>(samples);
    return miss;
}

class Proposer {
public:
    Proposer(const LoopModel& model, const TuneOptions& options, std::size_t samples)
        : m_model(model), m_options(options), m_samples(samples) {}

    // The gains the model predicts to rise quickest within the target at this margin; the
    // gains closest to the target when none meets it.
    Gains propose(float margin) const {
        const GainBounds& b = m_options.bounds;
        Candidate best;
        scan(b.minProportional, b.maxProportional, kGridProportional, b.minIntegral, b.maxIntegral,
             kGridIntegral, margin, best);
        // A finer look around the grid's choice.
        const float stepP = (b.maxProportional - b.minProportional) / (kGridProportional - 1);
        const float stepI = (b.maxIntegral - b.minIntegral) / (kGridIntegral - 1);
        scan(std::max(b.minProportional, best.gains.p - stepP),
             std::min(b.maxProportional, best.gains.p + stepP), kRefinePoints,
             std::max(b.minIntegral, best.gains.i - stepI),
             std::min(b.maxIntegral, best.gains.i + stepI), kRefinePoints, margin, best);
        return best.gains;
    }

private:
    struct Candidate {
        Gains gains;
        bool meets = false;
        float score = 1e30F;  // rise when it meets, shortfall otherwise
    };

    void scan(float p0, float p1, int np, float i0, float i1, int ni, float margin,
              Candidate& best) const {
        const float maxOvershoot = m_options.maxOvershootPercent * margin;
        for (int a = 0; a < np; ++a) {
            const float p =
                std::round(p0 + (p1 - p0) * static_cast<float>(a) / static_cast<float>(np - 1));
            for (int c = 0; c < ni; ++c) {
                const float i =
                    std::round(i0 + (i1 - i0) * static_cast<float>(c) / static_cast<float>(ni - 1));
                const auto response = m_model.predict(p, i, m_options.testValue, m_samples);
                const StepMetrics m = computeStepMetrics(response, m_options.testValue);
                Candidate here{{p, i}, meets(m, maxOvershoot, m_samples, kSettleMargin), 0.0F};
                here.score = here.meets ? *m.riseSamples : shortfall(m, maxOvershoot, m_samples);
                if ((here.meets && !best.meets) ||
                    (here.meets == best.meets && here.score < best.score)) {
                    best = here;
                }
            }
        }
    }

    const LoopModel& m_model;
    const TuneOptions& m_options;
    std::size_t m_samples;
};

}  // namespace

QString trialSummary(const TuneTrial& trial, int maxTests) {
    const QString overshoot =
        trial.metrics.overshootPercent
            ? QString::number(static_cast<double>(*trial.metrics.overshootPercent), 'f', 1) +
                  QStringLiteral(" %")
            : link::translated("parameters", "n/a");
    return link::translated("parameters", "Test %1/%2: P %3, I %4, overshoot %5")
        .arg(trial.number)
        .arg(maxTests)
        .arg(static_cast<double>(trial.proportionalGain))
        .arg(static_cast<double>(trial.integralGain))
        .arg(overshoot);
}

QString trialFigures(const TuneTrial& trial) {
    return link::translated("parameters", "P %1, I %2: %3")
        .arg(static_cast<double>(trial.proportionalGain))
        .arg(static_cast<double>(trial.integralGain))
        .arg(metricsSummary(trial.metrics));
}

link::TxResult writeGains(link::DriveLink& link, float proportional, float integral) {
    const link::TxResult first = writeGain(link, reg::kProportionalGain, proportional);
    if (first != link::TxResult::Done) return first;
    return writeGain(link, reg::kIntegralGain, integral);
}

GainTuner::GainTuner(link::DriveLink& link, TuneOptions options)
    : m_link(link), m_options(options) {}

TuneResult GainTuner::run(float oldProportional, float oldIntegral) {
    TuneResult result;
    result.oldProportionalGain = oldProportional;
    result.oldIntegralGain = oldIntegral;
    link::DriveLink::Sequence sequence(m_link);
    link::Progress::Scope progressScope(m_link.progress());

    const GainBounds& b = m_options.bounds;
    const auto inBounds = [&b](Gains g) {
        return Gains{std::clamp(std::round(g.p), b.minProportional, b.maxProportional),
                     std::clamp(std::round(g.i), b.minIntegral, b.maxIntegral)};
    };
    Gains next = inBounds({oldProportional, oldIntegral});
    std::vector<CapturedStep> steps;
    float margin = kStartMargin;
    int stale = 0;
    result.outcome = TuneOutcome::TargetMissed;

    while (static_cast<int>(result.trials.size()) < m_options.maxTests) {
        const StepTestResult test =
            runStepTest(m_link, StepSettings{next.p, next.i, m_options.testValue});
        if (test.outcome == link::TxResult::Refused) {
            // Started from inside another transaction's wait: nothing went out, and nothing
            // may go out now either.
            result.outcome = TuneOutcome::Refused;
            return result;
        }
        if (!test.ok()) {
            result.outcome = TuneOutcome::GaveUp;
            result.failure = test.failure;
            break;
        }
        TuneTrial trial;
        trial.number = static_cast<int>(result.trials.size()) + 1;
        trial.proportionalGain = next.p;
        trial.integralGain = next.i;
        trial.capture = test.capture;
        const std::vector<float> amperes = captureAmperes(test.capture);
        trial.metrics = computeStepMetrics(amperes, m_options.testValue);
        trial.meetsTarget =
            meets(trial.metrics, m_options.maxOvershootPercent, amperes.size(), 1.0F);
        result.trials.push_back(trial);
        steps.push_back({next.p, next.i, m_options.testValue, amperes});
        m_link.progress().report(trialSummary(trial, m_options.maxTests));
        if (onTrial) onTrial(trial);

        if (trial.meetsTarget &&
            (!result.best ||
             *trial.metrics.riseSamples < *result.best->metrics.riseSamples * kImprovement)) {
            result.best = trial;
            stale = 0;
        } else {
            ++stale;
        }
        if (m_cancelled) {
            result.outcome = TuneOutcome::Cancelled;
            break;
        }
        if (trial.number > 1) {
            // The model's proposal overshot: aim lower. It met the target: aim closer.
            if (trial.meetsTarget) {
                margin = std::min(1.0F, margin + (1.0F - margin) * 0.5F);
            } else {
                margin *= kTightenMargin;
            }
        }
        if (result.best && stale >= kStaleTests) break;

        const auto model = LoopModel::fit(steps);
        Gains proposal;
        if (model) {
            proposal = inBounds(Proposer(*model, m_options, amperes.size()).propose(margin));
        } else {
            proposal = inBounds({next.p / 2.0F, next.i / 2.0F});  // nothing to fit: gentler
        }
        const bool tested =
            std::any_of(result.trials.begin(), result.trials.end(), [&](const TuneTrial& t) {
                return Gains{t.proportionalGain, t.integralGain} == proposal;
            });
        if (tested && result.best) break;  // the model has nothing new to offer
        if (tested) margin *= kTightenMargin;
        next = proposal;
    }

    // Leave test mode, then leave the drive with the best gains or the old ones. The first
    // failure is the one to report.
    const auto noteFailure = [&] {
        if (!result.failure) result.failure = m_link.lastFailure();
    };
    const bool failed = result.outcome == TuneOutcome::GaveUp;
    const bool ended = endTestMode(m_link) == link::TxResult::Done;
    if (!ended) noteFailure();
    if (!failed && ended && result.best && !m_cancelled) {
        const TuneTrial& last = result.trials.back();
        const bool bestIsOn = last.proportionalGain == result.best->proportionalGain &&
                              last.integralGain == result.best->integralGain;
        if (bestIsOn || writeGains(m_link, result.best->proportionalGain,
                                   result.best->integralGain) == link::TxResult::Done) {
            result.outcome = TuneOutcome::TargetMet;
            return result;
        }
        noteFailure();
        result.outcome = TuneOutcome::GaveUp;
    } else if (!failed && !ended) {
        result.outcome = TuneOutcome::GaveUp;
    }
    // The old gains go back even after a failure: the line may have come back.
    result.gainsRestored = writeGains(m_link, oldProportional, oldIntegral) == link::TxResult::Done;
    if (!result.gainsRestored) {
        noteFailure();
        result.outcome = TuneOutcome::GaveUp;
    }
    return result;
}

}  // namespace veltrane::parameters
