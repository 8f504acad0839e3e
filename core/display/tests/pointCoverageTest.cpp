/*
 * Compares pointCoverage, which fills two arrays for many points in one call, with ViewScale's
 * maxScale and minScale called one point at a time. Both kinds of view run over each leading part
 * of one point list, and results are compared as bits, so even a different order of rounding shows
 * up.
 */
#include "display/detail/pointCoverage.h"

#include "display/LodView.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran::detail {
namespace {

// Points ahead of the view and behind its nearest depth, at the centre, far away and not finite,
// in counts that leave every remainder after the fours: each must carry the bits of the
// point-by-point functions.
TEST(PointCoverage, GivesTheBitsOfTheViewsScalesPointByPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vec3f> points{{0.1f, 0.2f, 0.3f}, {1.0f, -2.0f, 0.5f}, {0.0f, 0.0f, 0.0f},
                                    {3.9f, 0.1f, 0.0f}, {4.0f, 0.0f, 0.0f},  {40.0f, 1.0f, 2.0f},
                                    {nan, 0.0f, 0.0f},  {inf, 1.0f, 0.0f},   {-0.7f, 0.3f, 1.1f},
                                    {2.5f, 2.5f, 2.5f}, {1e-20f, 0.0f, 0.0f}};
    std::vector<float> widths;
    for (std::size_t k = 0; k < points.size(); ++k)
        widths.push_back(0.001f * float(k + 1));
    // A NaN width on a finite point is a separate case from the NaN position at index 6.
    widths[3] = nan;
    const Vec3f center{0.05f, 0.0f, -0.02f};
    ViewScale perspective;
    perspective.focalPixels = 1200.0f;
    perspective.nearDepth = 4.0f;
    perspective.farDepth = 9.0f;
    ViewScale orthographic;
    orthographic.orthographic = true;
    orthographic.pixelScale = 300.0f;
    for (const ViewScale& view : {perspective, orthographic}) {
        // Eleven points give lengths 0 to 11: 3 is a remainder alone, 8 is two whole fours, 11 is
        // two fours and three left over.
        for (std::size_t n = 0; n <= points.size(); ++n) {
            std::vector<float> hi(n, -1.0f), lo(n, -1.0f);
            pointCoverage(view, center, 1.5f, points.data(), widths.data(), n, hi.data(),
                          lo.data());
            for (std::size_t k = 0; k < n; ++k) {
                const float d = length(points[k] - center);
                const float width = widths[k] * 1.5f;
                // EXPECT_EQ on floats would fail for NaN against NaN and pass for 0 against -0;
                // the bit patterns settle both.
                EXPECT_EQ(std::bit_cast<uint32_t>(hi[k]),
                          std::bit_cast<uint32_t>(view.maxScale(d) * width))
                    << "point " << k << " of " << n << ", orthographic " << view.orthographic;
                EXPECT_EQ(std::bit_cast<uint32_t>(lo[k]),
                          std::bit_cast<uint32_t>(view.minScale(d) * width))
                    << "point " << k << " of " << n << ", orthographic " << view.orthographic;
            }
        }
    }
}

} // namespace
} // namespace velloran::detail
