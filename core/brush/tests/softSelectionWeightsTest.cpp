/*
 * Checks the weights that selected guides spread to their neighbours, as a map from guide id to
 * weight.
 */
#include "brush/softSelectionWeights.h"

#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(softSelectionWeights, FadeAroundTheSelectedRootsWithinTheirGroups) {
    GuideHierarchy hierarchy;
    const uint32_t a = hierarchy.addGroup("a", 0);
    const uint32_t b = hierarchy.addGroup("b", 0);
    hierarchy.addGuide(a, {{0, 0, 0}, {0, 1, 0}}, TubeSpec{}, 1);
    hierarchy.addGuide(a, {{1, 0, 0}, {1, 1, 0}}, TubeSpec{}, 2);
    hierarchy.addGuide(a, {{3, 0, 0}, {3, 1, 0}}, TubeSpec{}, 3);
    hierarchy.addGuide(b, {{0, 0, 0}, {0, 1, 0}}, TubeSpec{}, 4);

    // Id 99 names no guide and is ignored. Guide 3 is 3 away from the selected root, beyond the
    // radius of 2, so it is absent from the map instead of present with weight 0.
    const auto weights = softSelectionWeights(hierarchy, {1, 99}, 2.0f);
    EXPECT_EQ(weights, (std::map<uint64_t, float>{{1, 1.0f}, {2, 0.5625f}}))
        << "radius / 2 weighs (1 - 0.25)^2; another group at distance 0 gets nothing";
    EXPECT_EQ(softSelectionWeights(hierarchy, {1}, 0.0f), (std::map<uint64_t, float>{{1, 1.0f}}));
    EXPECT_TRUE(softSelectionWeights(hierarchy, {99}, 2.0f).empty());
}

} // namespace
} // namespace velloran
