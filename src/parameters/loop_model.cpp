/*
 * Fits a linear model of the current loop to captured steps, then simulates it for other gains.
 * fit() makes one regression row from each pair of neighbouring samples, sums the rows into 3 x 3
 * normal equations for each candidate delay and keeps the solution with the smallest residual.
 * predict() runs the same recurrence forward from zero current, feeding its own output back. Both
 * must form the delayed error and its running sum alike, or the fitted coefficients would not fit
 * the simulation.
 */
#include "parameters/loop_model.h"

#include <array>
#include <cmath>
#include <limits>

namespace veltrane::parameters {

namespace {

constexpr int kMaxDelay = 2;
constexpr double kCountsPerAmp = 1024.0;
constexpr double kRunawayAmps = 64.0;  // beyond this the predicted loop has run away

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Solves m x = v by Gaussian elimination with partial pivoting; false when singular.
bool solve(Mat3 m, Vec3 v, Vec3& x) {
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            // Taking the largest entry as pivot keeps the elimination factors at 1 or below, which
            // limits rounding error.
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        if (std::fabs(m[pivot][col]) < 1e-300) return false;
        std::swap(m[col], m[pivot]);
        std::swap(v[col], v[pivot]);
        for (int r = col + 1; r < 3; ++r) {
            const double f = m[r][col] / m[col][col];
            for (int c = col; c < 3; ++c) m[r][c] -= f * m[col][c];
            v[r] -= f * v[col];
        }
    }
    // Last unknown first, since each row needs the ones after it.
    for (int r = 2; r >= 0; --r) {
        double sum = v[r];
        for (int c = r + 1; c < 3; ++c) sum -= m[r][c] * x[c];
        x[r] = sum / m[r][r];
    }
    return true;
}

// The regressors of sample k+1: i[k], P e[k-d], I S[k-d].
struct Row {
    Vec3 x;
    double y;
};

std::vector<Row> rows(const CapturedStep& step, int delay) {
    std::vector<Row> out;
    const auto& r = step.response;
    std::vector<double> sum(r.size());
    double running = 0.0;
    for (std::size_t k = 0; k < r.size(); ++k) {
        // The sum includes sample k's own error: set-point 1 with samples 0, 0.5, 0.75 gives 1,
        // 1.5, 1.75.
        running += step.setPoint - r[k];
        sum[k] = running;
    }
    // The last sample serves only as a target, so n samples give n - 1 rows. Writing k + 1 on the
    // left also keeps an empty capture from wrapping the unsigned size.
    for (std::size_t k = 0; k + 1 < r.size(); ++k) {
        // Before the step the loop had no error to act on.
        const double e = k >= static_cast<std::size_t>(delay)
                             ? step.setPoint - r[k - static_cast<std::size_t>(delay)]
                             : 0.0;
        const double s =
            k >= static_cast<std::size_t>(delay) ? sum[k - static_cast<std::size_t>(delay)] : 0.0;
        // With the gains multiplied in here, captures taken at different gains can share one set
        // of coefficients.
        out.push_back({{r[k], step.proportionalGain * e, step.integralGain * s}, r[k + 1]});
    }
    return out;
}

}  // namespace

std::optional<LoopModel> LoopModel::fit(std::span<const CapturedStep> steps) {
    std::optional<LoopModel> best;
    // The delay is a whole number that least squares cannot solve for, so each value gets its own
    // fit.
    for (int delay = 0; delay <= kMaxDelay; ++delay) {
        Mat3 m{};
        Vec3 v{};
        std::size_t n = 0;
        std::vector<Row> all;
        for (const CapturedStep& step : steps) {
            // Written as a negation so that a NaN set-point is skipped too.
            if (!(step.setPoint > 0.0F)) continue;
            for (const Row& row : rows(step, delay)) all.push_back(row);
        }
        if (all.size() < 8) continue;
        for (const Row& row : all) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) m[i][j] += row.x[i] * row.x[j];
                v[i] += row.x[i] * row.y;
            }
            ++n;
        }
        // A light ridge keeps a term that the captures do not excite (no integral gain yet)
        // at zero instead of at noise.
        for (int i = 0; i < 3; ++i) m[i][i] += 1e-9 * (m[i][i] + 1.0);
        Vec3 x{};
        if (!solve(m, v, x)) continue;
        double squares = 0.0;
        for (const Row& row : all) {
            const double err = row.y - (x[0] * row.x[0] + x[1] * row.x[1] + x[2] * row.x[2]);
            squares += err * err;
        }
        LoopModel model;
        model.m_a = x[0];
        model.m_cp = x[1];
        model.m_ci = x[2];
        model.m_delay = delay;
        model.m_residual = std::sqrt(squares / static_cast<double>(n));
        // The row count does not depend on the delay, so residuals compare fairly; a tie keeps the
        // shorter delay.
        if (!best || model.m_residual < best->m_residual) best = model;
    }
    return best;
}

std::vector<float> LoopModel::predict(float proportionalGain, float integralGain, float setPoint,
                                      std::size_t samples) const {
    std::vector<double> current(samples, 0.0);
    std::vector<float> out(samples, 0.0F);
    double sum = 0.0;
    std::vector<double> errors(samples, 0.0);
    std::vector<double> sums(samples, 0.0);
    for (std::size_t k = 0; k < samples; ++k) {
        const double i = current[k];
        const double clipped = std::fmax(-kRunawayAmps, std::fmin(kRunawayAmps, i));
        // Only the output is clipped and rounded; the recurrence goes on with the exact current.
        // For example, 0.5004 A is 512.41 counts and comes out as 512 / 1024 = 0.5.
        out[k] = static_cast<float>(std::round(clipped * kCountsPerAmp) / kCountsPerAmp);
        errors[k] = setPoint - i;
        sum += errors[k];
        sums[k] = sum;
        if (k + 1 == samples) break;
        double drive = 0.0;
        if (k >= static_cast<std::size_t>(m_delay)) {
            const std::size_t j = k - static_cast<std::size_t>(m_delay);
            drive = m_cp * proportionalGain * errors[j] + m_ci * integralGain * sums[j];
        }
        const double next = m_a * i + drive;
        // The bound keeps a diverging loop finite, so later errors and sums do not turn into
        // infinity or NaN.
        current[k + 1] = std::isfinite(next) ? std::fmax(-1e6, std::fmin(1e6, next)) : 1e6;
    }
    return out;
}

}  // namespace veltrane::parameters
