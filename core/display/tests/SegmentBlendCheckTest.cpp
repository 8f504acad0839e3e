#include "display/detail/SegmentBlendCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran::detail {
namespace {

bool blendsByPower(float lo, float hi, float densityFraction) {
    return lo >= 0.15f && hi < 1.0f && std::pow(1.0f - hi, 1.0f / densityFraction) >= 0.01f;
}

// Every float for thousands of steps either side of where the power meets its threshold, a
// coarse sweep of the rest and the odd values: the bounds must never answer otherwise than the
// power, on either side of the band where it still decides.
TEST(SegmentBlendCheck, AnswersAsThePowerDoesNearItsThresholdAndEverywhereElse) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float density : {1.0f, 0.75f, 0.5f, 0.25f, 0.1f, 0.01f, 1e-6f}) {
        const SegmentBlendCheck check(density);
        std::vector<float> his{-inf, -0.5f, 0.0f, 0.5f, std::nextafter(1.0f, 0.0f),
                               1.0f, 1.5f,  inf,  nan};
        for (int k = 0; k <= 1000; ++k)
            his.push_back(-0.2f + 1.4f * float(k) / 1000.0f);
        const float crossing = 1.0f - float(std::pow(0.01, double(density)));
        float below = crossing, above = crossing;
        for (int step = 0; step < 20000; ++step) {
            his.push_back(below = std::nextafter(below, -inf));
            his.push_back(above = std::nextafter(above, inf));
        }
        int blending = 0;
        int opaque = 0;
        for (const float lo : {0.15f, 0.5f, std::nextafter(0.15f, 0.0f), nan}) {
            for (const float hi : his) {
                const bool expected = blendsByPower(lo, hi, density);
                ASSERT_EQ(check(lo, hi), expected)
                    << "density " << density << ", lo " << lo << ", hi " << hi;
                (expected ? blending : opaque) += 1;
            }
        }
        EXPECT_GT(blending, 20000) << "density " << density;
        EXPECT_GT(opaque, 20000) << "density " << density;
    }
}

} // namespace
} // namespace velloran::detail
