#include "display/detail/StillSegmentBlendCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran::detail {
namespace {

// The line shaders' coverage of a pixel by a strand of own coverage c, and their test of a
// fragment kept opaque (lineCoverage, lineKeepShare), in their float arithmetic.
float shaderCoverage(float c, float densityFraction) {
    return densityFraction < 1.0f && c < 1.0f ? 1.0f - std::pow(1.0f - c, 1.0f / densityFraction)
                                              : c;
}

bool keptOpaque(float own, float coverage) {
    const float s = std::clamp((own - 0.1f) / 0.3f, 0.0f, 1.0f);
    const float keep = coverage + (1.0f - coverage) * s * s * (3.0f - 2.0f * s);
    return coverage >= 0.9999f * keep;
}

// Over a sweep of end coverages, dense just above 0.1: where the check says every fragment
// blends, no own coverage between the ends meets any coverage between theirs in a fragment kept
// opaque; and it says so for most such segments, well below the 0.15 the view's depth ranges need.
TEST(StillSegmentBlendCheck, SaysBlendingOnlyWhereNoFragmentBetweenTheEndsIsKeptOpaque) {
    std::vector<float> ends;
    for (int k = 0; k <= 400; ++k)
        ends.push_back(0.1f + 0.05f * std::pow(float(k) / 400.0f, 3.0f));
    for (int k = 1; k <= 200; ++k)
        ends.push_back(0.15f + 0.85f * float(k) / 200.0f);
    for (const float density : {1.0f, 0.75f, 0.5f, 0.25f, 0.1f, 0.01f}) {
        const StillSegmentBlendCheck check(density);
        int blending = 0;
        int belowOldBound = 0;
        for (std::size_t a = 0; a < ends.size(); a += 3)
            for (std::size_t b = a; b < ends.size(); b += 7) {
                const float lo = ends[a];
                const float hi = ends[b];
                if (!check(lo, hi))
                    continue;
                ++blending;
                belowOldBound += lo < 0.15f ? 1 : 0;
                const float coverageLo = shaderCoverage(lo, density);
                const float coverageHi = shaderCoverage(hi, density);
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 8; ++j) {
                        const float own = lo + (hi - lo) * float(i) / 8.0f;
                        const float coverage =
                            coverageLo + (coverageHi - coverageLo) * float(j) / 8.0f;
                        ASSERT_FALSE(keptOpaque(own, coverage))
                            << "density " << density << ", ends " << lo << " " << hi;
                    }
            }
        // At a hundredth of the density every thin strand covers its pixels.
        if (density >= 0.1f) {
            EXPECT_GT(blending, 1000) << "density " << density;
        }
        if (density >= 0.25f) {
            EXPECT_GT(belowOldBound, 1000) << "density " << density;
        }
    }
}

TEST(StillSegmentBlendCheck, EndsAtOrBelowTheOpaqueShareNearFullCoverageOrNotNumbersDoNotBlend) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float lo, hi, density;
        bool blends;
    };
    const Case cases[] = {
        {0.1f, 0.2f, 1.0f, false},    // a fragment at 0.1 is kept opaque
        {0.1005f, 0.2f, 1.0f, false}, // the share kept above the coverage is within tolerance
        {0.102f, 0.2f, 1.0f, true},   // and here past it
        {0.3f, 0.5f, 1.0f, true},     {0.3f, 0.999f, 1.0f, true},
        {0.3f, 0.9999f, 1.0f, false}, // the coverage is the whole pixel within tolerance
        {0.3f, 1.0f, 1.0f, false},    {0.3f, 0.5f, 0.5f, true},
        {0.3f, 0.9f, 0.1f, false}, // at a tenth of the density 0.9 covers it all
        {0.2f, 0.3f, 0.01f, false},   {nan, 0.5f, 1.0f, false},
        {0.3f, nan, 1.0f, false},     {0.3f, inf, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StillSegmentBlendCheck(c.density)(c.lo, c.hi), c.blends)
            << c.lo << " " << c.hi << " at density " << c.density;
}

} // namespace
} // namespace velloran::detail
