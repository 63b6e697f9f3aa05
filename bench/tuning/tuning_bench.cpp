// Per simulated winding: an exhaustive grid over the gain bounds (P 1..3000 in steps of 5,
// I 0..1000 in steps of 5, the drive's own step response) finds the quickest rise that
// meets the target (overshoot at most 5 %, settled within the capture); the tuner runs on
// the in-process simulated drive in virtual time from three starting points. Goal: rise
// within 1.2 x the grid's best, overshoot at most 5 %, at most 25 tests.

#include <chrono>
#include <cstdio>
#include <vector>

#include "parameters/gain_tuner.h"
#include "parameters/register_map.h"
#include "sim/step_response.h"
#include "support/rig.h"

namespace {

using namespace veltrane;

// In amperes. Grid and tuner both step to this value, otherwise their rise times could not be
// compared.
constexpr float kTestValue = 2.0F;
constexpr int kStepP = 5;
constexpr int kStepI = 5;

// The quickest accepted point so far. A rise of 0 means that none has been accepted yet.
struct GridBest {
    float rise = 0.0F;
    int p = 0;
    int i = 0;
    float overshoot = 0.0F;
    int points = 0;
};

// Tries every pair of gains in turn and keeps the quickest that meets the target: 601 values of P
// by 201 of I, so 120801 simulated steps per winding.
GridBest grid(const sim::Winding& winding) {
    GridBest best;
    const auto amplitude = static_cast<std::uint16_t>(parameters::AmpsToCounts(kTestValue));
    // The first step is 4 and the rest are 5, so P runs 1, 5, 10 and on to 3000. A plain step of 5
    // from 1 would give 6, 11 and end at 2996, missing the upper bound.
    for (int p = 1; p <= 3000; p += (p == 1 ? kStepP - 1 : kStepP)) {
        for (int i = 0; i <= 1000; i += kStepI) {
            // Counted before the target is checked, so rejected points are included.
            ++best.points;
            const sim::Capture c = sim::simulateStep(
                static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(i), amplitude, winding);
            // The capture is turned into amperes first, because the metrics are taken against a
            // test value in amperes.
            const auto m =
                parameters::computeStepMetrics(parameters::captureAmperes(c), kTestValue);
            // A metric without a value could not be determined from the capture, so such a point
            // is rejected just like one that overshoots too far.
            if (!m.overshootPercent || *m.overshootPercent > 5.0F || !m.riseSamples ||
                !m.settlingSamples)
                continue;
            // Strictly less, so among equal rises the first one found stays: the lowest P, then
            // the lowest I.
            if (best.rise == 0.0F || *m.riseSamples < best.rise) {
                // The whole struct is replaced, so the running count has to be passed through or
                // it would restart at 0.
                best = {*m.riseSamples, p, i, *m.overshootPercent, best.points};
            }
        }
    }
    return best;
}

}  // namespace

int main() {
    struct Named {
        const char* name;
        sim::Winding winding;
    };
    const Named windings[] = {{"standard 1 ohm 2 mH", sim::kStandardWinding},
                              {"small 1 ohm 0.5 mH", sim::kSmallWinding}};
    struct Start {
        const char* name;
        float p;
        float i;
    };
    // The last start is the upper corner of the grid.
    const Start starts[] = {
        {"low", 50.0F, 5.0F}, {"factory", 1000.0F, 200.0F}, {"high", 3000.0F, 1000.0F}};

    std::printf("Auto-tune vs exhaustive grid, test value %.1f A, target overshoot <= 5 %%\n",
                static_cast<double>(kTestValue));
    bool allMet = true;
    for (const Named& w : windings) {
        // Real time, for the grid alone. The tuner's time below is read from the rig's virtual
        // clock, so the two are not comparable.
        const auto t0 = std::chrono::steady_clock::now();
        const GridBest g = grid(w.winding);
        const double gridMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::printf(
            "\n%s: grid best rise %.2f samples at P %d, I %d (overshoot %.1f %%), "
            "%d points, %.0f ms\n",
            w.name, static_cast<double>(g.rise), g.p, g.i, static_cast<double>(g.overshoot),
            g.points, gridMs);
        std::printf("  %-8s %-14s %6s %9s %8s %6s %9s %s\n", "start", "result", "rise", "rise/grid",
                    "oversh.", "tests", "virtual s", "goal");
        for (const Start& s : starts) {
            // A new rig for each start, so neither gains nor clock carry over from the previous
            // tuning.
            testing::Rig rig;
            // Must be the winding the grid was run with, and set before the tuner starts, or the
            // ratio compares two different motors.
            rig.drive.model().setWinding(w.winding);
            parameters::TuneOptions options;
            options.testValue = kTestValue;
            parameters::GainTuner tuner(rig.link, options);
            const auto v0 = rig.clock.nowUs();
            const parameters::TuneResult r = tuner.run(s.p, s.i);
            const double virtualS = static_cast<double>(rig.clock.nowUs() - v0) / 1e6;
            // Without a best trial there are no metrics to read below, so the row is printed with
            // dashes and counts as missed.
            if (!r.best) {
                std::printf("  %-8s %-14s %6s %9s %8s %6zu %9.1f MISSED\n", s.name, "none", "-",
                            "-", "-", r.trials.size(), virtualS);
                allMet = false;
                continue;
            }
            const float rise = *r.best->metrics.riseSamples;
            const float ratio = rise / g.rise;
            // If the grid's best is 10 samples, a rise of 12 still passes. All three limits must
            // hold together.
            const bool goal =
                ratio <= 1.2F && *r.best->metrics.overshootPercent <= 5.0F && r.trials.size() <= 25;
            allMet = allMet && goal;
            // Room enough: %g gives at most 12 characters for a float, so the text needs 2 + 12 +
            // 4 + 12 and the terminator, 31 in all.
            char gains[32];
            std::snprintf(gains, sizeof gains, "P %g, I %g",
                          static_cast<double>(r.best->proportionalGain),
                          static_cast<double>(r.best->integralGain));
            std::printf("  %-8s %-14s %6.2f %9.3f %7.1f%% %6zu %9.1f %s\n", s.name, gains,
                        static_cast<double>(rise), static_cast<double>(ratio),
                        static_cast<double>(*r.best->metrics.overshootPercent), r.trials.size(),
                        virtualS, goal ? "met" : "MISSED");
        }
    }
    std::printf("\n%s\n", allMet ? "All goals met." : "Some goals missed.");
    // Missed goals show in the printed text, not in the exit code.
    return 0;
}
