#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "parameters/step_metrics.h"

namespace veltrane::parameters {

// One step test as the tuner keeps it: the gains written and the capture in amperes.
struct CapturedStep {
    float proportionalGain = 0.0F;
    float integralGain = 0.0F;
    float setPoint = 0.0F;        // amperes
    std::vector<float> response;  // amperes, one sample per control period
};

// A current loop as seen from the tool: the winding current i follows
//   i[k+1] = a i[k] + cp P e[k-d] + ci I S[k-d]
// where e = set-point - i, S is the running sum of e (the integrator), P and I the register
// gains and d the loop's delay in periods. An R-L winding behind a PI loop with a
// computation delay has this form whatever the drive's internal scaling is; a, cp, ci and d
// are fitted to captures by least squares, so nothing about the motor or the drive's units
// is assumed.
class LoopModel {
public:
    // The model that explains the captures best (over d = 0, 1, 2), or nullopt when the
    // captures cannot fix it (fewer than a handful of usable samples).
    static std::optional<LoopModel> fit(std::span<const CapturedStep> steps);

    // The response the model predicts, quantised to the drive's 1/1024 A.
    std::vector<float> predict(float proportionalGain, float integralGain, float setPoint,
                               std::size_t samples) const;

    double a() const { return m_a; }
    double cp() const { return m_cp; }
    double ci() const { return m_ci; }
    int delay() const { return m_delay; }
    double residual() const { return m_residual; }  // root mean square, amperes

private:
    double m_a = 0.0;
    double m_cp = 0.0;
    double m_ci = 0.0;
    int m_delay = 1;
    double m_residual = 0.0;
};

}  // namespace veltrane::parameters
