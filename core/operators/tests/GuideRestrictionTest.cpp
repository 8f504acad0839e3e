/*
 * Checks which points count as covered by a set of guides, and which changes move the hash of that
 * coverage. Each test fills a GuideSet, attaches it to a flat scalp, builds a restriction through
 * restrict() and then asks insideGuides() about single points or compares hashes. The guides are
 * attached after their points are set, and again once points have moved.
 */
#include "operators/scatter/GuideRestriction.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A guide standing on the scalp at (x, y) along +z.
Guide& standingGuide(GuideSet& guides, uint64_t id, float x, float y) {
    return guides.addGuide(id, {{x, y, 0.0f}, {x, y, 0.5f}, {x, y, 1.0f}});
}

GuideRestriction restrict(const GuideSet& guides, const ScalpMesh& scalp, float radius,
                          float margin) {
    // The SubdividedSurface is a temporary that ends with this statement, so the returned
    // restriction must not refer to it.
    return buildGuideRestriction(guides, SubdividedSurface(&scalp), scalp, radius, margin);
}

TEST(GuideRestriction, KeepsRootsWithinTheRadiusOfAPlainGuide) {
    const auto scalp = optest::flatScalp(4, 4.0f);
    GuideSet guides;
    standingGuide(guides, 1, 2.0f, 2.0f);
    guides.addGuide(2, {});
    guides.attachToScalp(*scalp);
    const GuideRestriction restriction = restrict(guides, *scalp, 1.0f, 0.0f);
    EXPECT_TRUE(restriction.restricts());
    EXPECT_FALSE(restriction.footprints.has_value());
    // The first point is exactly 1.0 from the root at (2, 2), so the radius itself still counts as
    // inside; 1.001 does not.
    EXPECT_TRUE(insideGuides(restriction, {3.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(insideGuides(restriction, {2.0f, 1.2f, 0.0f}));
    EXPECT_FALSE(insideGuides(restriction, {3.001f, 2.0f, 0.0f}));

    // Guides without points restrict nothing.
    GuideSet empty;
    empty.addGuide(3, {});
    EXPECT_FALSE(restrict(empty, *scalp, 1.0f, 0.0f).restricts());
}

TEST(GuideRestriction, KeepsRootsOnAShapedTubesFootprintAndItsMargin) {
    const auto scalp = optest::flatScalp(4, 4.0f);
    GuideSet guides;
    Guide& shaped = standingGuide(guides, 1, 2.0f, 2.0f);
    shaped.hasTube = true;
    shaped.tube.width = {0.5f, 0.5f};
    guides.attachToScalp(*scalp);
    struct Case {
        float margin;
        Vec3f q;
        bool inside;
    };
    // The margin scales the half-width instead of adding to it: 0.5 * (1 + 0.5) = 0.75, so 0.7
    // from the root is inside and 0.8 outside. The reach along the axis stays 4 * 0.5 = 2.0 even
    // with that margin.
    const Case cases[] = {
        {0.0f, {2.4f, 2.0f, 0.0f}, true},
        {0.0f, {2.0f, 1.6f, 0.0f}, true},
        {0.0f, {2.6f, 2.0f, 0.0f}, false},
        {0.5f, {2.7f, 2.0f, 0.0f}, true},
        {0.5f, {2.0f, 1.3f, 0.0f}, true},
        {0.5f, {2.8f, 2.0f, 0.0f}, false},
        // More than 4 half-widths along the tube's axis.
        {0.5f, {2.0f, 2.0f, 2.1f}, false},
        {0.5f, {2.0f, 2.0f, 1.9f}, true},
    };
    for (const Case& c : cases) {
        const GuideRestriction restriction = restrict(guides, *scalp, 1.0f, c.margin);
        ASSERT_TRUE(restriction.footprints.has_value());
        // A shaped guide gives no disc, so the radius of 1.0 does not apply to it: 0.6 from the
        // root is outside at margin 0.
        EXPECT_TRUE(restriction.plainRoots.empty());
        EXPECT_EQ(insideGuides(restriction, c.q), c.inside)
            << c.margin << " at " << c.q.x << ", " << c.q.y << ", " << c.q.z;
    }

    // A tube without width adds neither a footprint nor a disc.
    shaped.tube.width = {0.0f, 0.0f};
    EXPECT_FALSE(restrict(guides, *scalp, 1.0f, 0.0f).restricts());
}

TEST(GuideRestriction, HashesWhatTheAnswersDependOn) {
    const auto scalp = optest::flatScalp(4, 4.0f);
    GuideSet guides;
    // One plain and one shaped guide are needed, as the radius acts on the first and the margin on
    // the second.
    standingGuide(guides, 1, 2.0f, 2.0f);
    Guide& shaped = standingGuide(guides, 2, 1.0f, 1.0f);
    shaped.hasTube = true;
    shaped.tube.width = {0.3f, 0.2f};
    guides.attachToScalp(*scalp);
    const uint64_t base = restrict(guides, *scalp, 1.0f, 0.0f).guideHash;
    EXPECT_EQ(restrict(guides, *scalp, 1.0f, 0.0f).guideHash, base);
    EXPECT_NE(restrict(guides, *scalp, 1.5f, 0.0f).guideHash, base);
    EXPECT_NE(restrict(guides, *scalp, 1.0f, 0.5f).guideHash, base);
    for (const std::size_t moved : {std::size_t{0}, std::size_t{1}}) {
        // A fresh copy each turn means that just one guide differs from the base.
        GuideSet shifted = guides;
        for (Vec3f& p : shifted.guides[moved].points)
            p.x += 0.25f;
        shifted.attachToScalp(*scalp);
        EXPECT_NE(restrict(shifted, *scalp, 1.0f, 0.0f).guideHash, base) << moved;
    }
}

} // namespace
} // namespace velloran
