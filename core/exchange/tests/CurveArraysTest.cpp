/*
 * Builds a CurveArrays view from a StrandSet, an optional ScalpMesh and a set of flags, then
 * compares its arrays with values worked out by hand or taken from the set's own functions. Most
 * tests start from the same three strands, whose missing widths, missing root and root on a face
 * outside the mesh reach the fallback values. Tests that shorten an array change the set first and
 * then build a new view, since counts, UVs, bounds and colours are read as plain members of the
 * view.
 */
#include "exchange/CurveArrays.h"

#include "mesh/ScalpMesh.h"
#include "strands/LookChannels.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

namespace velloran {
namespace {

using Uv = std::array<float, 2>;

// The unit square as two triangles with UVs (x, y) / 2, or without UVs.
ScalpMesh square(bool withUvs) {
    // The faces share the diagonal from (0, 0) to (1, 1). Corner UVs run three per face, so the
    // first three belong to face 0.
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    if (withUvs)
        mesh.setCornerUvs({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}, {0, 0.5f}});
    return mesh;
}

// Strands of 4, 3 and 5 points with widths, rooted on face 1, nowhere and face 7.
StrandSet threeStrands() {
    // 12 points in all: points 0 to 3, 4 to 6 and 7 to 11. Face 7 does not exist in square(), so
    // that root finds no UV.
    StrandSet set;
    set.addStrand(1, {{0, 0, 0}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}}, {0.2f, 0.4f, 0.4f, 0.4f},
                  {1, 0.25f, 0.5f});
    set.addStrand(2, {{-1, 0, 0}, {-1, 1, 0}, {-1, 2, 0}}, {0.1f, 0.1f, 0.1f}, {});
    set.addStrand(3, {{2, 2, 2}, {2, 2, 3}, {2, 2, 4}, {2, 2, 5}, {2, 2, 6}}, {}, {7, 0.1f, 0.1f});
    return set;
}

TEST(CurveArrays, AnEmptySetGivesEmptyArraysAndZeroBounds) {
    const StrandSet empty;
    const ScalpMesh scalp = square(true);
    // Flags and a scalp with UVs are given, yet without strands the bounds must be zero and not
    // the inverted start values of a min/max loop.
    const CurveArrays view(empty, &scalp, 7);
    EXPECT_TRUE(view.pointCounts.empty());
    EXPECT_TRUE(view.rootUvs.empty());
    EXPECT_TRUE(view.strandColors.empty());
    EXPECT_TRUE(view.pointColors.empty());
    EXPECT_TRUE(view.strandChannelNames.empty());
    EXPECT_EQ(view.boundsMin, (Vec3f{}));
    EXPECT_EQ(view.boundsMax, (Vec3f{}));
    EXPECT_FALSE(view.hasColors());
    EXPECT_FALSE(view.hasRootUVs());
}

TEST(CurveArrays, CountsPointsAndLooksUpRootUvs) {
    StrandSet set = threeStrands();
    const ScalpMesh withUvs = square(true);
    const ScalpMesh withoutUvs = square(false);
    const CurveArrays view(set, &withUvs, 0);
    EXPECT_EQ(view.pointCounts, (std::vector<int32_t>{4, 3, 5}));
    ASSERT_TRUE(view.hasRootUVs());
    EXPECT_EQ(view.rootUvs, (std::vector<Uv>{withUvs.uvAt({1, 0.25f, 0.5f}), {0, 0}, {0, 0}}));
    // A scalp without UVs counts like no scalp at all.
    EXPECT_FALSE(CurveArrays(set, &withoutUvs, 0).hasRootUVs());
    EXPECT_FALSE(CurveArrays(set, nullptr, 0).hasRootUVs());
    EXPECT_TRUE(view.pointColors.empty());
    EXPECT_EQ(view.boundsMax, (Vec3f{})) << "no bounds unless asked for";

    // Roots shorter than the curves leave the rest at (0, 0).
    set.roots.mutate(set.arrayMutex).resize(1);
    // Strands 2 and 3 had (0, 0) before as well, so the result must stay the same.
    EXPECT_EQ(CurveArrays(set, &withUvs, 0).rootUvs, view.rootUvs);
}

TEST(CurveArrays, BoundsGrowByHalfTheWidths) {
    StrandSet set = threeStrands();
    // The minimum mixes two strands: x is -1 - 0.05 from the second, y and z are 0 - 0.1 from the
    // first point of the first. The maximum is (2, 2, 6) plus half of width 1.
    const CurveArrays view(set, nullptr, CurveArrays::boundsFlag);
    // The third strand has widths 1.
    EXPECT_EQ(view.boundsMin, (Vec3f{-1.0f - 0.5f * 0.1f, -0.5f * 0.2f, -0.5f * 0.2f}));
    EXPECT_EQ(view.boundsMax, (Vec3f{2.5f, 2.5f, 6.5f}));

    // Points past a short width array count with width 1.
    set.widths.mutate(set.arrayMutex) = std::vector<float>(7, 0.0f);
    // Seven widths cover the first two strands (4 + 3 points) with zero, so their points no longer
    // grow the box; the third strand's five points still do.
    const CurveArrays shortWidths(set, nullptr, CurveArrays::boundsFlag);
    EXPECT_EQ(shortWidths.boundsMin, (Vec3f{-1, 0, 0}));
    EXPECT_EQ(shortWidths.boundsMax, (Vec3f{2.5f, 2.5f, 6.5f}));
}

TEST(CurveArrays, BoundsOfManyPointsMatchASerialLoop) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), width(0.0f, 2.0f);
    StrandSet set;
    for (uint64_t s = 0; s < 20000; ++s) {
        std::vector<Vec3f> points(10);
        std::vector<float> widths(10);
        for (std::size_t k = 0; k < points.size(); ++k) {
            points[k] = {coordinate(rng), coordinate(rng), coordinate(rng)};
            widths[k] = width(rng);
        }
        set.addStrand(s, points, widths, {});
    }
    // Inverted limits, so that the first point replaces them. Min and max do not depend on the
    // order of the points, which is why the bounds can be compared exactly below.
    Vec3f lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (std::size_t i = 0; i < set.pointCount(); ++i) {
        const Vec3f p = set.points.get()[i];
        const float h = 0.5f * set.widths.get()[i];
        lo = {std::min(lo.x, p.x - h), std::min(lo.y, p.y - h), std::min(lo.z, p.z - h)};
        hi = {std::max(hi.x, p.x + h), std::max(hi.y, p.y + h), std::max(hi.z, p.z + h)};
    }
    const CurveArrays view(set, nullptr, CurveArrays::boundsFlag);
    EXPECT_EQ(view.boundsMin, lo);
    EXPECT_EQ(view.boundsMax, hi);
}

TEST(CurveArrays, ColoursFollowTheFlags) {
    StrandSet set = threeStrands();
    for (const char* name : {"colorR", "colorG", "colorB"}) {
        set.addStrandChannel(name, 0.0f);
        *set.mutableStrandChannel(name) = {0.1f, 0.5f, 0.9f};
        set.addPointChannel(name, 0.3f);
    }
    struct Case {
        int32_t flags;
        std::vector<Vec3f> strandColors, pointColors;
    };
    const std::vector<Case> cases = {
        {0, strandHairColors(set), {}},
        {CurveArrays::pointColorsFlag, strandHairColors(set), pointHairColors(set)},
        {CurveArrays::visibleColorsFlag, strandVisibleColors(set), {}},
        {CurveArrays::visibleColorsFlag | CurveArrays::pointColorsFlag, strandVisibleColors(set),
         pointVisibleColors(set)},
    };
    // If hair and visible colours were equal, the cases with visibleColorsFlag would prove
    // nothing.
    ASSERT_NE(strandHairColors(set), strandVisibleColors(set));
    for (const Case& c : cases) {
        const CurveArrays view(set, nullptr, c.flags);
        EXPECT_EQ(view.strandColors, c.strandColors) << c.flags;
        EXPECT_EQ(view.pointColors, c.pointColors) << c.flags;
        EXPECT_TRUE(view.hasColors());
    }
    // Flags alone give no colours: this set has no colour channels.
    EXPECT_FALSE(CurveArrays(threeStrands(), nullptr, 5).hasColors());
}

TEST(CurveArrays, ChannelsCountOnlyAtTheirFullLength) {
    StrandSet set = threeStrands();
    set.addStrandChannel("width", 1.0f);
    set.addStrandChannel("clumpId", 2.0f);
    // Two values for three strands; "curl" below gets 13 values for 12 points. Both misfits must
    // be refused.
    set.mutableStrandChannel("clumpId")->pop_back();
    set.addPointChannel("tension", 0.5f);
    set.addPointChannel("curl", 0.5f);
    set.mutablePointChannel("curl")->push_back(1.0f);
    CurveArrays view(set, nullptr, 0);
    // The names are sorted and still list the channels of the wrong length; only the lookup by
    // name turns those away.
    EXPECT_EQ(view.strandChannelNames, (std::vector<std::string>{"clumpId", "width"}));
    EXPECT_EQ(view.pointChannelNames, (std::vector<std::string>{"curl", "tension"}));
    // Compares pointers: the view hands out the set's own array, not a copy.
    EXPECT_EQ(view.strandChannel("width"), set.strandChannel("width"));
    EXPECT_EQ(view.strandChannel("clumpId"), nullptr);
    EXPECT_EQ(view.strandChannel("tension"), nullptr);
    EXPECT_EQ(view.pointChannel("tension"), set.pointChannel("tension"));
    EXPECT_EQ(view.pointChannel("curl"), nullptr);
    // Channel lookups go through this pointer, so clearing it must give null and not a crash.
    view.strands = nullptr;
    EXPECT_EQ(view.strandChannel("width"), nullptr);
    EXPECT_EQ(view.pointChannel("tension"), nullptr);
}

} // namespace
} // namespace velloran
