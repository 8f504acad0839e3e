/*
 * Checks that a whole guide hierarchy is carried from the current scalp pose to the rest pose,
 * points and frame direction alike. The result is a new hierarchy even when the two poses are
 * equal. A guide of a single point is left as it was.
 */
#include "graph/followHierarchyAlongScalp.h"

#include "carryFixtures.h"
#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::kTurnedScalpShift;
using carrytest::turnAboutZ;
using carrytest::turnedScalp;

// Guides standing on the current scalp: one of three points, one of a single point.
GuideHierarchy hierarchyOn(const ScalpMesh& current) {
    GuideHierarchy hierarchy;
    const StrandRoot roots[] = {{0, 0.2f, 0.3f}, {5, 0.4f, 0.4f}};
    const int counts[] = {3, 1};
    // Ids are the index plus one: guide 1 has three points on triangle 0, guide 2 has one point on
    // triangle 5. The index is rebuilt once both are in place, and the tests then look them up by
    // id.
    for (int g = 0; g < 2; ++g) {
        HierarchyGuide& guide = hierarchy.guides.emplace_back();
        guide.id = static_cast<uint64_t>(g + 1);
        guide.root = roots[g];
        guide.frameUp = {0, 1, 0};
        const Vec3f base = current.positionAt(roots[g]);
        for (int k = 0; k < counts[g]; ++k)
            guide.points.push_back(base + Vec3f{0.2f, 0.1f, 0.5f} * static_cast<float>(k));
    }
    hierarchy.rebuildIndex();
    return hierarchy;
}

TEST(followHierarchyAlongScalp, EqualScalpsGiveAnEqualCopy) {
    const auto rest = gridScalp(3);
    const auto same = std::make_shared<const ScalpMesh>(rest->withPoints(rest->points()));
    const GuideHierarchy hierarchy = hierarchyOn(*rest);
    const auto copy = followHierarchyAlongScalp(hierarchy, *rest, *same);
    // A guide set that does not move comes back as the same pointer; a hierarchy comes back as a
    // copy, so equality is checked by hash.
    ASSERT_NE(copy.get(), &hierarchy);
    EXPECT_EQ(copy->hash(), hierarchy.hash());
}

TEST(followHierarchyAlongScalp, CarriesPointsAndFrameUpButNotSinglePoints) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90, kTurnedScalpShift);
    const GuideHierarchy onCurrent = hierarchyOn(*current);
    const auto onRest = followHierarchyAlongScalp(onCurrent, *rest, *current);

    const HierarchyGuide& before = *onCurrent.guide(1);
    const HierarchyGuide& after = *onRest->guide(1);
    ASSERT_EQ(after.points.size(), before.points.size());
    for (std::size_t k = 0; k < before.points.size(); ++k)
        EXPECT_LT(length(after.points[k] - turnAboutZ(before.points[k] - kTurnedScalpShift, -90)),
                  1e-5f)
            << k;
    // A direction takes the turn but not the shift. This differs from the carry of a guide set,
    // which leaves frameUp alone.
    EXPECT_LT(length(after.frameUp - turnAboutZ(before.frameUp, -90)), 1e-5f);

    // Guide 2 does have a valid root, so its single point is the reason that neither the point nor
    // the direction changes.
    EXPECT_EQ(onRest->guide(2)->points, onCurrent.guide(2)->points);
    EXPECT_EQ(onRest->guide(2)->frameUp, onCurrent.guide(2)->frameUp);
}

} // namespace
} // namespace velloran
