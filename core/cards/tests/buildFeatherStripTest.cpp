/*
 * Checks how one feather's strands are reduced to a strip: a spine with a frame, vane extents and
 * fold slopes at each station, plus length, root position, barb angles and strand width. stripOf
 * groups the strands and builds the strip from the single group. The cases follow the choices
 * behind a strip: a shaft strand or the barb roots for the spine, and the vanes or the spine's own
 * frames for the sides. The feathers have straight shafts and simple barbs, so the expected values
 * follow from plain geometry.
 */
#include "cards/buildFeatherStrip.h"

#include "cardFixtures.h"
#include "cards/collectFeathers.h"
#include "cards/strandGroupSpine.h"
#include "strands/Polyline.h"
#include "strands/mathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

using namespace fixtures;

// ASSERT works only in functions returning void, so the count is checked with EXPECT, and the
// empty case is handled separately by returning a default strip.
FeatherStrip stripOf(const StrandSet& strands, const ScalpMesh* scalp = nullptr) {
    std::vector<uint8_t> taken;
    const std::vector<FeatherGroup> feathers = collectFeathers(strands, taken);
    EXPECT_EQ(feathers.size(), 1u);
    return feathers.empty() ? FeatherStrip{} : buildFeatherStrip(strands, feathers[0], scalp);
}

float largest(const std::vector<float>& values) {
    // An empty list gives minus infinity, and a NaN is skipped, since std::max keeps its first
    // argument when the comparison is false.
    float most = -std::numeric_limits<float>::infinity();
    for (float v : values)
        most = std::max(most, v);
    return most;
}

TEST(BuildFeatherStrip, AVanedFeatherIsFramedByItsVanes) {
    StrandBuilder builder;
    addVanedFeather(builder, {}, 0.0f, 0.3f, 0.2f);
    const FeatherStrip strip = stripOf(builder.build());
    ASSERT_TRUE(strip.valid);
    EXPECT_FALSE(strip.down);
    ASSERT_EQ(strip.spine.size(), kSpineStations);
    EXPECT_NEAR(strip.length, 1.0f, 1e-5f) << "no barb reaches past the shaft";
    EXPECT_TRUE(vec3Near(strip.rootPosition, {}, 0.0f));
    // The side points along +x to the positive vane, and the normal is side x tangent, +z.
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        EXPECT_TRUE(vec3Near(strip.tangents[k], {0.0f, 1.0f, 0.0f}, 1e-5f)) << k;
        EXPECT_TRUE(vec3Near(strip.sides[k], {1.0f, 0.0f, 0.0f}, 1e-5f)) << k;
        EXPECT_TRUE(vec3Near(strip.normals[k], {0.0f, 0.0f, 1.0f}, 1e-5f)) << k;
        EXPECT_NEAR(strip.foldSlopePositive[k], 0.0f, 1e-6f) << "a flat vane";
        EXPECT_NEAR(strip.foldSlopeNegative[k], 0.0f, 1e-6f);
    }
    EXPECT_NEAR(largest(strip.extentPositive), 0.3f, 1e-5f);
    EXPECT_NEAR(largest(strip.extentNegative), 0.2f, 1e-5f);
    // The middle stations lie between barbs; their dips are closed.
    EXPECT_NEAR(strip.extentPositive[16], 0.3f, 1e-5f);
    // The barbs leave the shaft at right angles, at the root as at the tip.
    EXPECT_NEAR(strip.rootAngle, 0.5f * kPi, 1e-5f);
    EXPECT_NEAR(strip.tipAngle, 0.5f * kPi, 1e-5f);
    EXPECT_FLOAT_EQ(strip.strandWidth, 0.004f);
}

TEST(BuildFeatherStrip, BarbsReachingPastTheShaftExtendTheSpine) {
    struct Case {
        bool atTip;
        float reach;
        float length;
    };
    // 0.004 is below half a percent of the shaft; 0.2 adds itself and 1 % of the shaft.
    const Case cases[] = {
        {true, 0.004f, 1.0f}, {true, 0.2f, 1.21f}, {false, 0.004f, 1.0f}, {false, 0.2f, 1.21f}};
    for (const Case& c : cases) {
        StrandBuilder builder;
        addVanedFeather(builder, {}, 0.0f, 0.3f, 0.3f);
        // The extra barb starts on the shaft, 0.1 from one end, and runs past that end by c.reach.
        const Vec3f from{0.0f, c.atTip ? 0.9f : 0.1f, 0.0f};
        const Vec3f to{0.05f, c.atTip ? 1.0f + c.reach : -c.reach, 0.0f};
        builder.add(line(from, to), {{"featherId", 0.0f}, {"side", 1.0f}});
        const FeatherStrip strip = stripOf(builder.build());
        ASSERT_TRUE(strip.valid);
        EXPECT_NEAR(strip.length, c.length, 1e-4f) << c.atTip << " " << c.reach;
        // Each end is measured from the opposite end of the shaft: for a reach of 0.2 at the root
        // the spine starts at y = -0.21, and 1 + 0.21 = 1.21.
        const float end = c.atTip ? strip.spine.back().y : 1.0f - strip.spine.front().y;
        EXPECT_NEAR(end, c.length, 1e-4f) << c.atTip << " " << c.reach;
        EXPECT_TRUE(vec3Near(strip.rootPosition, {}, 0.0f)) << "the shaft's own root";
    }
}

TEST(BuildFeatherStrip, WithoutVanesTheFeatherIsDownAndFramedFromTheScalp) {
    const auto scalp = fixtures::planeScalp();
    // A side channel that is 0 throughout counts the same as none: the feather is still down.
    for (bool sideChannel : {false, true}) {
        SCOPED_TRACE(sideChannel);
        StrandBuilder builder;
        if (sideChannel)
            builder.fill("side", 0.0f);
        addDownFeather(builder, {}, 0.0f);
        const FeatherStrip strip = stripOf(builder.build(), scalp.get());
        ASSERT_TRUE(strip.valid);
        EXPECT_TRUE(strip.down);
        // Zero tolerance: the frames have to be exactly those of spineFrames for the finished
        // spine, with the binormal as side.
        const std::vector<StrandFrame> frames = spineFrames(strip.spine, scalp.get());
        for (std::size_t k = 0; k < kSpineStations; ++k) {
            EXPECT_TRUE(vec3Near(strip.sides[k], frames[k].binormal, 0.0f)) << k;
            EXPECT_TRUE(vec3Near(strip.normals[k], frames[k].normal, 0.0f)) << k;
            EXPECT_EQ(strip.extentPositive[k], strip.extentNegative[k]) << "the radial reach";
            EXPECT_EQ(strip.foldSlopePositive[k], 0.0f);
            EXPECT_EQ(strip.foldSlopeNegative[k], 0.0f);
        }
        EXPECT_NEAR(largest(strip.extentPositive), 0.3f, 1e-4f);
    }
}

TEST(BuildFeatherStrip, WithoutAShaftStrandTheShaftRunsThroughTheBarbRoots) {
    struct Case {
        const char* name;
        std::vector<float> shaftU;
        std::vector<Vec3f> roots;
        bool valid;
        Vec3f rootPosition;
    };
    // The roots are ordered by shaftU, not by strand order. In the first case 0 and 0.000004 merge
    // and their roots average to x = (0 + 0.02) / 2 = 0.01, the start of the shaft. A NaN sorts
    // last, so it cannot become the root here. One distinct value leaves a single point, which
    // makes no shaft.
    const Case cases[] = {
        {"values within 1e-5 merge",
         {0.5f, 0.0f, 0.000004f, 1.0f},
         {{0, 0.5f, 0}, {0, 0, 0}, {0.02f, 0, 0}, {0, 1, 0}},
         true,
         {0.01f, 0.0f, 0.0f}},
        {"NaN after every number", {1.0f, kNaN, 0.0f}, {{0, 1, 0}, {5, 5, 5}, {0, 0, 0}}, true, {}},
        {"one distinct value", {0.3f, 0.3f, 0.3f}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        StrandBuilder builder;
        for (std::size_t i = 0; i < c.roots.size(); ++i)
            builder.add(line(c.roots[i], c.roots[i] + Vec3f{0.2f, 0.0f, 0.0f}),
                        {{"featherId", 0.0f}, {"shaftU", c.shaftU[i]}});
        const FeatherStrip strip = stripOf(builder.build());
        EXPECT_EQ(strip.valid, c.valid) << c.name;
        if (strip.valid) {
            EXPECT_TRUE(vec3Near(strip.rootPosition, c.rootPosition, 1e-6f)) << c.name;
        }
    }
    // No shaft strand and no "shaftU": no strip.
    StrandBuilder builder;
    builder.add(line({}, {0.0f, 1.0f, 0.0f}), {{"featherId", 0.0f}});
    EXPECT_FALSE(stripOf(builder.build()).valid);
}

TEST(BuildFeatherStrip, FoldsFollowRisingVanesUpToSixtyDegrees) {
    // Each barb's points meet one station; three smoothing passes keep 20/64 of its angle there.
    for (float rise : {0.5f, 1.0f, 5.0f}) {
        StrandBuilder builder;
        addVanedFeather(builder, {}, 0.0f, 0.3f, 0.3f, 1.0f, rise);
        const FeatherStrip strip = stripOf(builder.build());
        ASSERT_TRUE(strip.valid);
        // The angles are smoothed and the tangent is taken afterwards. A rise of 1 gives 45
        // degrees, of which 14.06 remain, a slope of 0.25. A rise of 5 gives 78.7 degrees, capped
        // at 60, of which 18.75 remain, a slope of 0.34.
        const float angle = std::min(std::atan(rise), kPi / 3.0f);
        for (const std::vector<float>* slopes :
             {&strip.foldSlopePositive, &strip.foldSlopeNegative}) {
            EXPECT_NEAR(largest(*slopes), std::tan(0.3125f * angle), 1e-4f) << rise;
            for (float s : *slopes)
                EXPECT_GE(s, 0.0f) << rise;
        }
    }
}

TEST(BuildFeatherStrip, StrandWidthIsTheMeanPointWidthOrAShareOfTheLength) {
    for (float width : {0.01f, 1.0f}) {
        StrandBuilder builder;
        builder.fill("featherId", 0.0f);
        builder.add(line({}, {0.0f, 2.0f, 0.0f}), {{"isShaft", 1.0f}}, {}, width);
        const FeatherStrip strip = stripOf(builder.build());
        ASSERT_TRUE(strip.valid);
        // The shaft is 2 long: a mean width of 0.01 is kept, while a width of 1 gives way to 0.002
        // x 2 = 0.004.
        EXPECT_FLOAT_EQ(strip.strandWidth, width == 1.0f ? 0.002f * strip.length : width);
        EXPECT_EQ(strip.rootAngle, 0.0f) << "no barbs";
    }
}

} // namespace
} // namespace velloran
