/*
 * Checks a bake that draws strands near the scalp into a square alpha and colour texture laid out
 * by the scalp's UVs. The scalp is a unit square whose plain UVs equal (x, z), so a position times
 * the texture size gives its texel and the expected rows and columns can be worked out by hand.
 * Coverage is blurred by a radius that depends on the root spacing. Tests of exact texels
 * therefore add thousands of strands that draw nothing but bring this radius to 0.
 */
#include "cards/bakeScalpTexture.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

// The unit square in the y = 0 plane. Plain: uv = (x, z). With a seam the triangle on the x > z
// side maps to u = x / 2 and the other one to u = 0.5 + x / 2.
ScalpMesh squareScalp(bool seam = false) {
    // The UVs are given per triangle corner, six in all, so the two triangles may disagree along
    // the diagonal they share. That makes the seam: vertex 0 has u = 0 in the first triangle and
    // 0.5 in the second.
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    if (seam)
        scalp.setCornerUvs({{0, 0}, {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {0.5f, 1}});
    else
        scalp.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    return scalp;
}

// The count must be at least 2, since the step is divided by count - 1.
std::vector<Vec3f> line(const Vec3f& a, const Vec3f& b, int count = 8) {
    std::vector<Vec3f> points;
    for (int i = 0; i < count; ++i)
        points.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(count - 1)));
    return points;
}

// Single-point strands draw nothing but shrink the mean root spacing, so the coverage blur
// radius drops to 0 and drawn texels can be checked exactly.
void addIdleStrands(StrandSet& strands) {
    for (uint64_t i = 0; i < 10000; ++i)
        strands.addStrand(1000 + i, {{0.5f, 0, 0.5f}}, {}, {});
}

ScalpBakeSettings settings64() {
    ScalpBakeSettings settings;
    settings.size = 64;
    settings.strandWidth = 0.02f; // 0.64 texels half width on the plain scalp
    return settings;
}

// Texels are stored row by row; the column follows u and the row follows v.
uint8_t alphaAt(const ScalpBake& bake, int column, int row) {
    return bake.alpha[static_cast<std::size_t>(row * bake.size + column)];
}

std::array<uint8_t, 3> colorAt(const ScalpBake& bake, int column, int row) {
    const std::size_t t = static_cast<std::size_t>(row * bake.size + column) * 3;
    return {bake.color[t], bake.color[t + 1], bake.color[t + 2]};
}

// The colour of a texel that got none from a strand.
const std::array<uint8_t, 3> defaultSrgb{149, 124, 97};

TEST(BakeScalpTexture, RefusesAScalpWithoutUvs) {
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{{0, 1, 2}}});
    try {
        bakeScalpTexture(StrandSet(), scalp, ScalpBakeSettings());
        // Reached only if the bake returns. An exception of another type passes the handler below
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the scalp has no UVs to bake the groom into");
    }
}

TEST(BakeScalpTexture, NoStrandsGiveNoCoverageAndTheDefaultColourAtLeastEightTexelsWide) {
    for (const int32_t size : {-1, 0, 3, 7, 8, 16}) {
        SCOPED_TRACE(size);
        ScalpBakeSettings settings;
        settings.size = size;
        const ScalpBake bake = bakeScalpTexture(StrandSet(), squareScalp(), settings);
        // Sizes below 8, zero and negative ones included, act as 8.
        const int32_t side = std::max(size, 8);
        ASSERT_EQ(bake.size, side);
        const auto texels = static_cast<std::size_t>(side * side);
        EXPECT_EQ(bake.alpha, std::vector<uint8_t>(texels, 0));
        ASSERT_EQ(bake.color.size(), texels * 3);
        for (int t = 0; t < side * side; ++t)
            ASSERT_EQ(colorAt(bake, t % side, t / side), defaultSrgb) << t;
    }
}

TEST(BakeScalpTexture, DrawsAFlatStrandAlongItsLengthAndARisingOneOnlyNearTheScalp) {
    StrandSet flat;
    flat.addStrand(0, line({0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}), {}, {});
    addIdleStrands(flat);
    const ScalpBake lying = bakeScalpTexture(flat, squareScalp(), settings64());
    // The strand runs along v = 0.5: texel rows 31 and 32, columns 6.4 to 57.6.
    for (const int column : {10, 32, 54})
        for (const int row : {31, 32})
            EXPECT_GT(alphaAt(lying, column, row), 0) << column << ", " << row;
    EXPECT_EQ(alphaAt(lying, 60, 32), 0) << "beyond the tip";
    EXPECT_EQ(alphaAt(lying, 32, 29), 0) << "beside the strand, no blur";
    EXPECT_GT(alphaAt(lying, 6, 29), 0) << "the root footprint is wider than the strand";

    StrandSet rising;
    rising.addStrand(0, line({0.1f, 0, 0.5f}, {0.9f, 0.8f, 0.5f}), {}, {});
    addIdleStrands(rising);
    const ScalpBake standing = bakeScalpTexture(rising, squareScalp(), settings64());
    // The reach is 3 % of the diagonal, 0.042: the strand leaves it at x = 0.142, column 9.
    EXPECT_GT(alphaAt(standing, 8, 32), 0);
    // Column 12 is about x = 0.19, where the strand has risen to 0.09, twice the reach.
    EXPECT_EQ(alphaAt(standing, 12, 32), 0);
    EXPECT_EQ(alphaAt(standing, 32, 32), 0);
}

TEST(BakeScalpTexture, StrandsOutOfReachOrBrokenDrawNothing) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The first root stands 0.1 above the scalp, beyond the reach of about 0.042. The last strand
    // has finite points, but the step from 3e38 to -3e38 overflows a float, so its length is
    // infinite.
    const struct Case {
        const char* name;
        std::vector<Vec3f> points;
    } cases[] = {
        {"root above the reach", line({0.1f, 0.1f, 0.5f}, {0.9f, 0.1f, 0.5f})},
        {"one point", {{0.5f, 0, 0.5f}}},
        {"zero length", {{0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}}},
        {"a NaN point", {{0.1f, 0, 0.5f}, {0.5f, nan, 0.5f}, {0.9f, 0, 0.5f}}},
        {"an infinite length", {{0.5f, 0, 0.5f}, {3e38f, 0, 0.5f}, {-3e38f, 0, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet strands;
        strands.addStrand(0, c.points, {}, {});
        const ScalpBake bake = bakeScalpTexture(strands, squareScalp(), settings64());
        // The blur is left on here, so a texel drawn by mistake would spread and not be hidden.
        EXPECT_EQ(bake.alpha, std::vector<uint8_t>(64 * 64, 0));
    }
}

TEST(BakeScalpTexture, SkipsSegmentsAcrossAUvSeam) {
    StrandSet strands;
    strands.addStrand(0, line({0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}), {}, {});
    addIdleStrands(strands);
    const ScalpBake bake = bakeScalpTexture(strands, squareScalp(true), settings64());
    // x above 0.5 lands on u 0.25 to 0.45 (columns 16 to 29), x below on u 0.55 to 0.75
    // (columns 35 to 48, the root footprint reaching back to 32); nothing joins them.
    EXPECT_GT(alphaAt(bake, 20, 31), 0);
    EXPECT_GT(alphaAt(bake, 44, 31), 0);
    // A segment drawn straight across the seam would run from u = 0.75 back to 0.25 and cover
    // columns 30 and 31.
    EXPECT_EQ(alphaAt(bake, 30, 31), 0);
    EXPECT_EQ(alphaAt(bake, 31, 31), 0);
}

TEST(BakeScalpTexture, FarStrandsDominateTheColourAndEmptyTexelsAreFilled) {
    StrandSet strands;
    strands.addStrand(0, line({0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}), {}, {});
    // At height 0.035 this strand is still within the reach of about 0.042, so both strands draw
    // on the same texels and their weights decide the colour.
    strands.addStrand(1, line({0.1f, 0.035f, 0.5f}, {0.9f, 0.035f, 0.5f}), {}, {});
    // Strand 0 is red and strand 1 blue. The lists hold one value for each strand present so far,
    // so the idle strands have to be added afterwards.
    strands.addStrandChannel("colorR", 0.0f) = {0.8f, 0.05f};
    strands.addStrandChannel("colorG", 0.0f) = {0.05f, 0.05f};
    strands.addStrandChannel("colorB", 0.0f) = {0.05f, 0.8f};
    addIdleStrands(strands);

    ScalpBakeSettings settings = settings64();
    const ScalpBake filled = bakeScalpTexture(strands, squareScalp(), settings);
    const std::array<uint8_t, 3> onStrand = colorAt(filled, 32, 32);
    EXPECT_GT(onStrand[2], onStrand[0]) << "the upper (blue) strand weighs about 8 times more";
    // This texel is far from both strands and has no coverage, so its colour can only come from
    // the fill.
    const std::array<uint8_t, 3> far = colorAt(filled, 3, 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(far[c], onStrand[c], 1) << c;
    EXPECT_EQ(alphaAt(filled, 3, 3), 0);

    settings.fill = false;
    const ScalpBake empty = bakeScalpTexture(strands, squareScalp(), settings);
    EXPECT_EQ(colorAt(empty, 3, 3), defaultSrgb);
    // The fill must not touch texels that got a colour from a strand.
    EXPECT_EQ(colorAt(empty, 32, 32), onStrand);
}

TEST(BakeScalpTexture, BlursCoverageByTheRootSpacingUpToOneSixteenthOfTheSide) {
    // One strand over the whole square: the spacing asks for 32 texels, N / 16 = 4 is used, and
    // two passes of radius 4 spread rows 31 and 32 to rows 23 to 40.
    StrandSet strands;
    strands.addStrand(0, line({0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}), {}, {});
    const ScalpBake bake = bakeScalpTexture(strands, squareScalp(), settings64());
    EXPECT_GT(alphaAt(bake, 32, 23), 0);
    EXPECT_EQ(alphaAt(bake, 32, 22), 0);
    EXPECT_GT(alphaAt(bake, 32, 40), 0);
    EXPECT_EQ(alphaAt(bake, 32, 41), 0);
    // 163 is 0.64 * 255. The blur spreads this coverage over more rows, so the strand's own row
    // must end up lower.
    EXPECT_LT(alphaAt(bake, 32, 31), 163) << "less than the unblurred coverage 0.64";
}

TEST(ConcurrentBakeScalpTexture, AnyThreadCountGivesTheSameTexture) {
    StrandSet strands;
    // 37 and 41 share no divisor, so the pair of remainders first repeats after 1517 strands and
    // all 1500 roots differ. Strands crowd the same texels, where a sum that depended on the order
    // of threads would show.
    for (int i = 0; i < 1500; ++i) {
        const float x = 0.05f + 0.9f * static_cast<float>(i % 37) / 36.0f;
        const float z = 0.05f + 0.9f * static_cast<float>(i % 41) / 40.0f;
        strands.addStrand(static_cast<uint64_t>(i),
                          line({x, 0, z}, {x + 0.05f, 0.02f * static_cast<float>(i % 3), z}), {},
                          {});
    }
    // The function run below gets one untyped pointer, so the inputs and the result travel
    // together in this struct.
    struct Run {
        const StrandSet* strands;
        ScalpMesh scalp = squareScalp();
        ScalpBake bake;
    };
    Run one{&strands, squareScalp(), {}};
    Run all{&strands, squareScalp(), {}};
    const auto bake = [](void* ctx) {
        Run& run = *static_cast<Run*>(ctx);
        ScalpBakeSettings settings;
        settings.size = 128;
        run.bake = bakeScalpTexture(*run.strands, run.scalp, settings);
    };
    runWithThreads(1, bake, &one);
    bake(&all);
    EXPECT_EQ(one.bake.alpha, all.bake.alpha);
    EXPECT_EQ(one.bake.color, all.bake.color);
    // Guards against two empty textures, which would be equal as well.
    EXPECT_GT(*std::max_element(all.bake.alpha.begin(), all.bake.alpha.end()), 0);
}

} // namespace
} // namespace velloran
