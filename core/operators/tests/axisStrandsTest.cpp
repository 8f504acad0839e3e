/*
 * Checks how each clump centre gets a strand to shape its axis. `axisStrands` picks one strand
 * index per centre, or `kNoAxisStrand`, and `axesFromStrands` then turns those picks into axis
 * points.
 */
#include "operators/clump/axisStrands.h"
#include "clumpFixtures.h"
#include "mesh/SubdividedSurface.h"
#include "operators/clump/ClumpCenterSet.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/ClumpSearch.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Centres of one point, as "inputPoints" gives them.
ClumpCenters pointCenters(ClumpCenterSet& set, const std::vector<Vec3f>& roots) {
    auto guides = std::make_shared<GuideSet>();
    for (std::size_t c = 0; c < roots.size(); ++c)
        guides->addGuide(70 + c, {roots[c]});
    // The caller's set shares ownership of the guides, so they live on after this function
    // returns.
    set.guides = guides;
    return clumpCenters(set, true, SubdividedSurface(nullptr));
}

TEST(AxisStrands, TakesEachCentresNearestOwnStrandOrElseTheNearestOfAll) {
    ClumpCenterSet set;
    const ClumpCenters centers =
        pointCenters(set, {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}});
    auto strands = std::make_shared<StrandSet>();
    const auto add = [&](Vec3f root, int points) {
        // The id is the count before the strand is added, so here id and index are the same.
        strands->addStrand(strands->strandCount(), optest::straightUp(root, points, 0.1f), {}, {});
    };
    add({0.5f, 0.0f, 0.0f}, 4);  // 0: joins centre 0
    add({-0.5f, 0.0f, 0.0f}, 4); // 1: as near, a higher index
    add({0.1f, 0.0f, 0.0f}, 1);  // 2: nearer, but one point
    add({0.2f, 0.0f, 0.0f}, 4);  // 3: nearer, out of the preview
    add({10.9f, 0.0f, 0.0f}, 4); // 4: joins centre 1
    add({18.0f, 0.0f, 0.0f}, 4); // 5: joins centre 1, nearest the lonely centre 2
    std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
    // At 0.2 strand 3 drops out of the choice, although it is nearer than strand 0.
    preview[3] = 0.2f;
    const std::vector<Vec3f> roots = {{0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f},
                                      {0.2f, 0.0f, 0.0f}, {10.9f, 0.0f, 0.0f}, {18.0f, 0.0f, 0.0f}};
    // Runs parallel to the strands and to `roots`. Nobody joins centre 2, so without feather
    // grouping it borrows strand 5, which is 2 away, although that strand belongs to centre 1.
    // Centre 0 has a tie at 0.5 between strands 0 and 1, and the lower index wins.
    const std::vector<uint32_t> assignment = {0, 0, 0, 0, 1, 1};
    EXPECT_EQ(axisStrands(*strands, roots, assignment, centers, false),
              (std::vector<uint32_t>{0, 4, 5}));
    // Under feather grouping a centre nobody joins has no axis strand.
    EXPECT_EQ(axisStrands(*strands, roots, assignment, centers, true),
              (std::vector<uint32_t>{0, 4, kNoAxisStrand}));
}

TEST(AxisStrands, ShapeEachAxisFromItsStrandOrLeaveItAtTheRoot) {
    ClumpCenterSet set;
    ClumpCenters centers = pointCenters(set, {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, optest::straightUp({0.2f, 0.0f, 0.0f}, 4, 0.5f), {}, {});
    axesFromStrands(*strands, {0, kNoAxisStrand}, centers);
    // The axis starts at the strand's root, x = 0.2, and not at the centre's own position 0.
    EXPECT_EQ(centers.axes[0].front(), (Vec3f{0.2f, 0.0f, 0.0f}));
    EXPECT_NEAR(centers.axes[0].back().z, 1.5f, 1e-6f);
    // Four points 0.5 apart make a length of 1.5. The axis spreads that evenly over 32 points,
    // hence 31 steps.
    EXPECT_NEAR(centers.axes[0][16].z - centers.axes[0][15].z, 1.5f / 31.0f, 1e-6f);
    // Without a strand the axis keeps its points but they all stay on the centre's root.
    for (const Vec3f& p : centers.axes[1])
        EXPECT_EQ(p, (Vec3f{3.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace velloran
