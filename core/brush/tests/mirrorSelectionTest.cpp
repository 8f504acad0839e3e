/*
 * Reflects the root of each selected guide across a plane and looks for the nearest root in the
 * same group, within a tolerance. The partners come back in the order of the selection, and a
 * guide without a partner adds nothing.
 */
#include "brush/mirrorSelection.h"

#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(mirrorSelection, PartnersAcrossThePlane) {
    GuideHierarchy hierarchy;
    const uint32_t g = hierarchy.addGroup("g", 0);
    const uint32_t other = hierarchy.addGroup("other", 0);
    hierarchy.addGuide(g, {{1, 0, 0}, {1, 1, 0}}, TubeSpec{}, 1);
    hierarchy.addGuide(g, {{-1, 0, 0}, {-1, 1, 0}}, TubeSpec{}, 2);
    hierarchy.addGuide(g, {{0, 0, 0}, {0, 1, 0}}, TubeSpec{}, 3);
    // Shares its root with guide 2 but belongs to another group, so it must not turn up as a
    // partner.
    hierarchy.addGuide(other, {{-1, 0, 0}, {-1, 1, 0}}, TubeSpec{}, 4);
    EXPECT_EQ(mirrorSelection(hierarchy, {1, 3, 2}, 0, 0.0f, 0.01f),
              (std::vector<uint64_t>{2, 3, 1}))
        << "a guide on the plane is its own partner; only the own group counts";
    // With the plane at x = 0.2 the root at 1 mirrors to -0.6, and the nearest root is 0.4 away.
    EXPECT_TRUE(mirrorSelection(hierarchy, {1}, 0, 0.2f, 0.01f).empty()) << "beyond tolerance";
}

TEST(mirrorSelection, EquallyNearPartnersPickTheLaterGuide) {
    GuideHierarchy hierarchy;
    const uint32_t g = hierarchy.addGroup("g", 0);
    hierarchy.addGuide(g, {{2, 0, 0}, {2, 1, 0}}, TubeSpec{}, 1);
    // Six roots at distance 1 from (-2, 0, 0): the query must widen past 4 to see them all.
    const Vec3f around[] = {{-3, 0, 0},  {-1, 0, 0}, {-2, 1, 0},
                            {-2, -1, 0}, {-2, 0, 1}, {-2, 0, -1}};
    uint64_t id = 10;
    // The ids run from 10 to 15 in the order added, so the last of the six equally near guides is
    // 15.
    for (const Vec3f& root : around)
        hierarchy.addGuide(g, {root, root + Vec3f{0, 0.5f, 0}}, TubeSpec{}, id++);
    EXPECT_EQ(mirrorSelection(hierarchy, {1}, 0, 0.0f, 1.5f), (std::vector<uint64_t>{15}));
}

} // namespace
} // namespace velloran
