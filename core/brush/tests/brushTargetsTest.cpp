/*
 * Checks which guides a brush acts on and at what weight, and the key that tells when that answer
 * has to be worked out again. A weight is the selection's value, capped at 1, times one minus the
 * guide's freeze value, and a guide that comes to 0 is left out. Locked children can take their
 * parent's weight through propagate. Each test starts from a fresh family of three parents with
 * one child each.
 */
#include "brush/brushTargets.h"

#include "brush/BrushToolSettings.h"
#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Targets = std::vector<std::pair<uint64_t, float>>;

// Plain pairs let a test compare ids, weights and their order in one step.
Targets targetsOf(const GuideHierarchy& hierarchy, const BrushParams& brush) {
    Targets out;
    for (const BrushTarget& t : brushTargets(hierarchy, brush))
        out.emplace_back(t.id, t.weight);
    return out;
}

// The children are read from the hierarchy, so hierarchy must stay declared before them.
// children[i] is the child of parent i + 1.
struct BrushTargetsFixture : ::testing::Test {
    GuideHierarchy hierarchy = brushtest::familyHierarchy();
    std::vector<uint64_t> children = hierarchy.guidesInGroup(hierarchy.groupId("children"));
    BrushParams brush;
};

TEST_F(BrushTargetsFixture, SelectionAndMaskScaleTheWeight) {
    hierarchy.setAttribute(2, "freeze", 0.25f);
    const std::map<uint64_t, float> selection{{1, 2.5f}, {2, 0.8f}, {3, 0.0f}};
    // The brush holds a pointer to the map, so the map has to outlive the calls that use the
    // brush.
    brush.selection = &selection;
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{1, 1.0f}, {2, 0.6f}}))
        << "2.5 counts as 1; 0.8 x (1 - 0.25); a zero entry leaves the guide out";

    hierarchy.setAttribute(1, "freeze", 1.0f);
    brush.selection = nullptr;
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{2, 0.75f}, {3, 1.0f}}));
    brush.mode = BrushMode::paint;
    brush.attribute = "freeze";
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}))
        << "painting the freeze attribute ignores the mask";
}

TEST_F(BrushTargetsFixture, PropagateAddsLockedChildrenAtTheParentsWeight) {
    const std::map<uint64_t, float> selection{{1, 0.5f}, {2, 1.0f}};
    brush.selection = &selection;
    brush.propagate = true;
    // The child's own mask counts too: parent 2 gives 1.0, times (1 - 0.5) is 0.5. Parent 3 is not
    // selected, so its child stays out.
    hierarchy.setAttribute(children[1], "freeze", 0.5f);
    EXPECT_EQ(targetsOf(hierarchy, brush),
              (Targets{{1, 0.5f}, {2, 1.0f}, {children[0], 0.5f}, {children[1], 0.5f}}));

    hierarchy.setAttribute(1, "freeze", 1.0f);
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{2, 1.0f}, {children[1], 0.5f}}))
        << "a fully frozen parent propagates nothing";

    hierarchy.unlockGuide(children[1]);
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{2, 1.0f}}))
        << "an unlocked child gets no weight";
}

TEST_F(BrushTargetsFixture, HiddenGroupsAreNeverTargets) {
    brush.level = -1;
    brush.propagate = true;
    // Propagation must not bring a hidden child back through its visible parent.
    brush.hiddenGroups = {"children"};
    EXPECT_EQ(targetsOf(hierarchy, brush), (Targets{{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}));
    brush.hiddenGroups = {"parents"};
    EXPECT_EQ(targetsOf(hierarchy, brush),
              (Targets{{children[0], 1.0f}, {children[1], 1.0f}, {children[2], 1.0f}}));
    EXPECT_TRUE(inSkippedGroup(hierarchy, *hierarchy.guide(1), brush));
}

TEST_F(BrushTargetsFixture, TheKeyFollowsEveryInputButTheGuides) {
    const uint64_t base = brushTargetsKey(hierarchy, brush);
    // A hierarchy built separately gives the same key, so the key depends on content and not on
    // the object's address.
    EXPECT_EQ(brushTargetsKey(brushtest::familyHierarchy(), brush), base);
    const std::map<uint64_t, float> selection{{1, 1.0f}};
    const std::vector<std::function<void(BrushParams&)>> changes = {
        [](BrushParams& b) { b.level = -1; },
        [](BrushParams& b) { b.group = "parents"; },
        [&](BrushParams& b) { b.selection = &selection; },
        [](BrushParams& b) { b.hiddenGroups = {"x"}; },
        [](BrushParams& b) { b.freezeAttribute = "mask"; },
        [](BrushParams& b) { b.propagate = true; }};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Starting from default settings each round tests one change at a time against the base
        // key.
        BrushParams changed;
        changes[i](changed);
        EXPECT_NE(brushTargetsKey(hierarchy, changed), base) << i;
    }
    hierarchy.setAttribute(1, "freeze", 0.5f);
    EXPECT_NE(brushTargetsKey(hierarchy, brush), base) << "the mask now applies";
}

} // namespace
} // namespace velloran
