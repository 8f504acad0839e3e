#include "guides/GuideHierarchy.h"

#include "guides/tests/editFixtures.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;

// Three primaries of six points, the middle one of a single point.
GuideHierarchy parents() {
    GuideHierarchy h;
    const uint32_t g = h.addGroup("p", 0);
    h.addGuide(g, curvedStrand(-0.5f, 0, 0, 6), {}, 1);
    h.addGuide(g, {{0, 0, 0}}, {}, 2);
    h.addGuide(g, curvedStrand(0.5f, 0, 0, 6), {}, 3);
    return h;
}

// Child id -> (parent, offsets) of a child group.
std::map<uint64_t, std::pair<uint64_t, std::vector<Vec3f>>> layout(const GuideHierarchy& h,
                                                                   uint32_t group) {
    std::map<uint64_t, std::pair<uint64_t, std::vector<Vec3f>>> out;
    for (const HierarchyGuide& g : h.guides)
        if (g.group == group)
            out[g.id] = {g.parent, g.offsets};
    return out;
}

TEST(GuideHierarchyChildren, OneSeedOneLayout) {
    ChildGuideSettings settings;
    settings.count = 4;
    settings.seed = 5;
    GuideHierarchy h = parents();
    const uint32_t group = h.generateChildren(1, "p_children", settings);
    const auto first = layout(h, group);
    EXPECT_EQ(first.size(), 8u); // the one-point parent gets none
    EXPECT_EQ(h.childGuides(2).size(), 0u);
    EXPECT_EQ(h.childGuides(1).size(), 4u);

    // Regenerating replaces: the same ids and offsets, not twice as many.
    EXPECT_EQ(h.generateChildren(1, "p_children", settings), group);
    EXPECT_EQ(layout(h, group), first);

    // The ids come from the parent's id, the seed and the index.
    EXPECT_EQ(first.count(hashCombine(hashCombine(hashMix(1), uint64_t{5}), uint64_t{0})), 1u);

    // Another parent order gives the same children per parent.
    GuideHierarchy reversed = parents();
    const std::vector<uint64_t> order{3, 1};
    reversed.generateChildren(1, "p_children", settings, &order);
    EXPECT_EQ(layout(reversed, reversed.groupId("p_children")), first);

    // Another seed another layout.
    GuideHierarchy other = parents();
    settings.seed = 6;
    const auto moved = layout(other, other.generateChildren(1, "p_children", settings));
    ASSERT_EQ(moved.size(), 8u);
    for (const auto& [id, child] : moved)
        EXPECT_EQ(first.count(id), 0u) << id;
}

TEST(GuideHierarchyChildren, OnlyTheListedParentsAreReplaced) {
    ChildGuideSettings settings;
    settings.count = 2;
    GuideHierarchy h = parents();
    const uint32_t group = h.generateChildren(1, "c", settings);
    const auto before = layout(h, group);
    settings.seed = 9;
    const std::vector<uint64_t> only{3};
    h.generateChildren(1, "c", settings, &only);
    const auto after = layout(h, group);
    EXPECT_EQ(after.size(), 4u);
    std::size_t kept = 0;
    for (const auto& [id, child] : before)
        kept += after.count(id);
    EXPECT_EQ(kept, 2u);
}

TEST(GuideHierarchyChildren, NoSpreadPutsChildrenOnTheAxis) {
    ChildGuideSettings settings;
    settings.count = 3;
    settings.rootSpread = 0.0f;
    settings.tipSpread = 0.0f;
    settings.jitter = 0.0f;
    GuideHierarchy h = parents();
    h.generateChildren(1, "c", settings);
    for (const uint64_t id : h.childGuides(1)) {
        const HierarchyGuide& g = *h.guide(id);
        for (const Vec3f& o : g.offsets)
            EXPECT_EQ(o, Vec3f{}) << id;
        ASSERT_EQ(g.points.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(length(g.points[i] - h.guide(1)->points[i]), 0.0f, 1e-6f) << id;
        EXPECT_FLOAT_EQ(g.tube.width[0], 0.035f);
    }
}

// The root offset of a round parent: spread x sqrt(U) at angle 2 pi U', no jitter at the root;
// twist pi turns the tip half a turn.
TEST(GuideHierarchyChildren, RoundLayoutAndTwist) {
    ChildGuideSettings settings;
    settings.count = 2;
    settings.rootSpread = 0.5f;
    settings.tipSpread = 0.5f;
    settings.jitter = 0.0f;
    settings.twist = std::numbers::pi_v<float>;
    GuideHierarchy h = parents();
    h.generateChildren(1, "c", settings);
    for (const uint64_t id : h.childGuides(3)) {
        const std::vector<Vec3f>& o = h.guide(id)->offsets;
        ASSERT_EQ(o.size(), 6u);
        EXPECT_LE(std::hypot(o[0].x, o[0].y), 0.5f);
        EXPECT_NEAR(o[5].x, -o[0].x, 1e-6f) << id;
        EXPECT_NEAR(o[5].y, -o[0].y, 1e-6f) << id;
        EXPECT_EQ(o[0].z, 0.0f);
    }
}

TEST(GuideHierarchyChildren, ShapedParentsKeepChildrenInsideTheirOutline) {
    ChildGuideSettings settings;
    settings.count = 16;
    settings.rootSpread = 1.0f;
    settings.jitter = 0.0f;
    GuideHierarchy h = parents();
    TubeSpec ribbon;
    ribbon.shape = 1;
    h.setTube(1, ribbon);
    h.generateChildren(1, "c", settings);
    const std::vector<uint64_t> children = h.childGuides(1);
    ASSERT_EQ(children.size(), 16u);
    for (const uint64_t id : children) {
        const HierarchyGuide& g = *h.guide(id);
        EXPECT_EQ(g.tube.shape, 1);
        EXPECT_LE(std::fabs(g.offsets[0].x), 1.0f);
        EXPECT_LE(std::fabs(g.offsets[0].y), 1.0f);
    }
}

// Children are built on the pool, one parent's per slot range: the result does not depend on the
// thread count.
TEST(ConcurrentGuideHierarchyChildren, SameChildrenOnOneThreadAndEight) {
    GuideHierarchy many;
    const uint32_t g = many.addGroup("p", 0);
    for (int i = 0; i < 200; ++i)
        many.addGuide(g, curvedStrand(0.01f * static_cast<float>(i), 0, 0, 6), {});
    ChildGuideSettings settings;
    settings.count = 3;
    std::vector<GuideHierarchy> results;
    for (const std::size_t threads : {1u, 8u}) {
        setThreadCount(threads);
        results.push_back(many);
        results.back().generateChildren(g, "c", settings);
    }
    setThreadCount(0);
    ASSERT_EQ(results[0].guides.size(), 800u);
    EXPECT_EQ(results[0].hash(), results[1].hash());
}

} // namespace
} // namespace velloran
