/*
 * Checks that fitHairColor recovers melanin and redness from a colour made with known values, and
 * that srgbToLinear follows the sRGB curve and clamps its input to 0..1.
 */
#include "reference/fitHairColor.h"

#include "images/sampleEncodings.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(fitHairColor, AGridPairsOwnColourFitsExactly) {
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{17, 5}, std::pair{50, 20}}) {
        // The grid has steps of 1/50 in melanin and 1/20 in redness: (17, 5) is 0.34 and 0.25.
        // Exact equality needs the same divisions in the fit.
        const float m = static_cast<float>(i) / 50.0f, r = static_cast<float>(j) / 20.0f;
        const Vec3f v = visibleHairColor(hairColor(m, r, {1.0f, 1.0f, 1.0f}));
        // Starting outside 0..1 makes an output that was not written show up.
        float melanin = -1.0f, redness = -1.0f;
        const float error = fitHairColor({v.x, v.y, v.z}, melanin, redness);
        EXPECT_EQ(melanin, m) << i << " " << j;
        EXPECT_EQ(redness, r);
        EXPECT_EQ(error, 0.0f);
    }
}

TEST(srgbToLinear, TheTransferFunctionAfterClamping) {
    EXPECT_FLOAT_EQ(srgbToLinear(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(srgbToLinear(2.0f), 1.0f);
    EXPECT_EQ(srgbToLinear(-1.0f), 0.0f);
    EXPECT_NEAR(srgbToLinear(0.5f), 0.21404f, 1e-5f);
}

} // namespace
} // namespace velloran
