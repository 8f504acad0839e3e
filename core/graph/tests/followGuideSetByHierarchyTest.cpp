/*
 * Checks that guides are carried between scalp poses by the root of the hierarchy guide with the
 * same id, not by their own root. The set under test has no rooted guide, so any movement must
 * come from the hierarchy. The ids alone link the two, and a guide whose id the hierarchy lacks
 * stays where it is.
 */
#include "graph/followGuideSetByHierarchy.h"

#include "carryFixtures.h"
#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::kTurnedScalpShift;
using carrytest::turnAboutZ;
using carrytest::turnedScalp;

GuideHierarchy hierarchyRootedAt(const StrandRoot& root, uint64_t id) {
    GuideHierarchy hierarchy;
    HierarchyGuide& guide = hierarchy.guides.emplace_back();
    guide.id = id;
    guide.root = root;
    guide.points = {{0, 0, 0}, {0, 0, 1}};
    // The index is rebuilt after the guide has its id, since guides are looked up by id through
    // it.
    hierarchy.rebuildIndex();
    return hierarchy;
}

// Guides whose own roots lie on no triangle: only the hierarchy's roots can move them.
std::shared_ptr<const GuideSet> unrootedGuides() {
    auto set = std::make_shared<GuideSet>();
    set->addGuide(1, {{3.0f, 1.0f, 0.0f}, {3.0f, 1.5f, 0.5f}}).root = {-1, 0, 0};
    set->addGuide(2, {{1.0f, 2.0f, 0.0f}}).root = {-1, 0, 0};
    return set;
}

TEST(followGuideSetByHierarchy, NullSetsAndUnknownIdsComeBackAsTheyAre) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90, kTurnedScalpShift);
    // Id 99 matches neither guide 1 nor guide 2, so nothing moves although the scalp has, and the
    // very same set comes back.
    const GuideHierarchy hierarchy = hierarchyRootedAt({0, 0.2f, 0.3f}, 99);
    const auto set = unrootedGuides();
    EXPECT_EQ(followGuideSetByHierarchy(nullptr, hierarchy, *rest, *current), nullptr);
    EXPECT_EQ(followGuideSetByHierarchy(set, hierarchy, *rest, *current), set);
}

TEST(followGuideSetByHierarchy, CarriesEachGuideByTheRootOfItsHierarchyTwin) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90, kTurnedScalpShift);
    const GuideHierarchy hierarchy = hierarchyRootedAt({4, 0.2f, 0.3f}, 1);
    const auto set = unrootedGuides();
    const auto onRest = followGuideSetByHierarchy(set, hierarchy, *rest, *current);
    ASSERT_NE(onRest, set);
    for (std::size_t k = 0; k < set->guides[0].points.size(); ++k) {
        // The current pose is the rest pose turned by 90 degrees and then shifted, so the shift
        // comes off first and the turn is undone after it.
        const Vec3f expected = turnAboutZ(set->guides[0].points[k] - kTurnedScalpShift, -90);
        EXPECT_LT(length(onRest->guides[0].points[k] - expected), 1e-5f) << k;
    }
    EXPECT_EQ(onRest->guides[1].points, set->guides[1].points) << "no twin: stays";
    // The twin's root on triangle 4 is only used for the carry; the guide keeps its own root of
    // face -1.
    EXPECT_EQ(onRest->guides[0].root, set->guides[0].root);
}

} // namespace
} // namespace velloran
