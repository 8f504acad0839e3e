/*
 * Checks sinCos, which fills arrays of sines and cosines for an array of float angles. Its error
 * is measured against the double functions of the standard library, and each result must not
 * depend on which other angles are in the call. Signed zeros, very large angles and non-finite
 * input are checked apart.
 */
#include "strands/sinCos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velloran {
namespace {

TEST(SinCos, StaysNearTheExactValuesUpToItsLimit) {
    // A dense sweep, and the angles next to multiples of pi / 4 where the reduction switches.
    std::vector<float> angles;
    // The sweep reaches about 8191.6 on both sides of zero.
    for (int i = -400000; i <= 400000; ++i)
        angles.push_back(static_cast<float>(i) * 0.020479f);
    // The step of 7 shares no factor with 8, so the multiples still pass through all eight octants
    // of the circle.
    for (int k = -10430; k <= 10430; k += 7) {
        const float a = static_cast<float>(k * 0.78539816339744831);
        // The neighbouring floats on both sides catch an angle that is reduced to the wrong
        // octant.
        angles.push_back(std::nextafter(a, -1e9f));
        angles.push_back(a);
        angles.push_back(std::nextafter(a, 1e9f));
    }
    std::vector<float> sines(angles.size());
    std::vector<float> cosines(angles.size());
    sinCos(angles.data(), angles.size(), sines.data(), cosines.data());
    double worst = 0.0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        // The float converts to double exactly, so the reference is taken at the very angle that
        // was passed in.
        const double a = angles[i];
        worst = std::max(
            {worst, std::fabs(sines[i] - std::sin(a)), std::fabs(cosines[i] - std::cos(a))});
    }
    // Rounding to float can alone cost about 3e-8 near 1, so the bound leaves little room for
    // other error.
    EXPECT_LT(worst, 1e-7);
}

TEST(SinCos, GivesAnAngleTheSameBitsAloneAsAmongOthers) {
    std::vector<float> angles;
    // Twenty-three angles are five groups of four and three left over, so the remainder is
    // compared as well.
    for (int i = 0; i < 23; ++i)
        angles.push_back(static_cast<float>(i * i - 200) * 0.377f);
    angles[5] = 1e6f; // past the limit, inside a group of four
    std::vector<float> sines(angles.size());
    std::vector<float> cosines(angles.size());
    sinCos(angles.data(), angles.size(), sines.data(), cosines.data());
    for (std::size_t i = 0; i < angles.size(); ++i) {
        float s = 0.0f;
        float c = 0.0f;
        sinCos(&angles[i], 1, &s, &c);
        // Comparing bits also tells -0 from 0, which a float comparison treats as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(sines[i])) << angles[i];
        EXPECT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(cosines[i])) << angles[i];
    }
}

TEST(SinCos, KeepsSignsAndHandsLargeOrNonFiniteAnglesToTheLibrary) {
    const float inf = std::numeric_limits<float>::infinity();
    const float angles[] = {-0.0f, 0.0f, 2.5f, -2.5f, 1e6f, -3e7f, inf, std::nanf("")};
    constexpr std::size_t n = sizeof angles / sizeof angles[0];
    float sines[n];
    float cosines[n];
    sinCos(angles, n, sines, cosines);
    // A plain comparison cannot see the sign of a zero, so signbit is used.
    EXPECT_TRUE(std::signbit(sines[0]));
    EXPECT_FALSE(std::signbit(sines[1]));
    EXPECT_EQ(cosines[0], 1.0f);
    EXPECT_EQ(sines[3], -sines[2]);
    EXPECT_EQ(cosines[3], cosines[2]);
    // For 1e6 and -3e7 the results must equal the library's exactly, with no tolerance.
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_EQ(sines[i], std::sin(angles[i])) << angles[i];
        EXPECT_EQ(cosines[i], std::cos(angles[i])) << angles[i];
    }
    // The sine and cosine of infinity are NaN, and NaN never compares equal, hence isnan.
    for (std::size_t i = 6; i < n; ++i) {
        EXPECT_TRUE(std::isnan(sines[i])) << angles[i];
        EXPECT_TRUE(std::isnan(cosines[i])) << angles[i];
    }
}

} // namespace
} // namespace velloran
