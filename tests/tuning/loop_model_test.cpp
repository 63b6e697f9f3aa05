#include <gtest/gtest.h>

#include "parameters/loop_model.h"
#include "parameters/step_test.h"
#include "sim/step_response.h"

namespace veltrane::parameters {
namespace {

CapturedStep captured(std::uint16_t p, std::uint16_t i, const sim::Winding& w) {
    const sim::Capture c = sim::simulateStep(p, i, 2048, w);
    return {static_cast<float>(p), static_cast<float>(i), 2.0F, captureAmperes(c)};
}

// A model fitted to one capture predicts the response at other gains closely: the loop's
// delay is found and the winding's constants come out of the captured current alone.
TEST(LoopModel, FittedToOneCapturePredictsOtherGains) {
    for (const sim::Winding& w : {sim::kStandardWinding, sim::kSmallWinding}) {
        const std::vector<CapturedStep> steps{captured(1000, 200, w)};
        const auto model = LoopModel::fit(steps);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->delay(), 1);
        const CapturedStep other = captured(2500, 400, w);
        const auto predicted = model->predict(2500, 400, 2.0F, 200);
        for (std::size_t k = 0; k < predicted.size(); ++k) {
            EXPECT_NEAR(predicted[k], other.response[k], 0.02) << "sample " << k;
        }
    }
}

TEST(LoopModel, NothingToFitWithoutASetPoint) {
    const std::vector<CapturedStep> none{{1000, 200, 0.0F, std::vector<float>(200, 0.0F)}};
    EXPECT_FALSE(LoopModel::fit(none));
}

}  // namespace
}  // namespace veltrane::parameters
