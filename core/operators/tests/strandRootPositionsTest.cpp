/*
 * Checks which position and state strandRootPositions gives a strand, first without a scalp, then
 * with previews, then on a scalp with a rest pose.
 */
#include "operators/interpolate/strandRootPositions.h"

#include "mesh/ScalpMesh.h"
#include "scalpFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(strandRootPositions, FlagsPointlessAndUnsampledStrandsAndTakesRestRoots) {
    StrandSet strands;
    strands.addStrand(1, {{5.0f, 5.0f, 5.0f}, {5.0f, 6.0f, 5.0f}}, {}, {0, 0.0f, 0.0f});
    strands.addStrand(2, {}, {}, {});
    strands.addStrand(3, {{7.0f, 0.0f, 0.0f}}, {}, {-1, 0.0f, 0.0f});
    strands.addStrand(4, {{8.0f, 0.0f, 0.0f}}, {}, {});
    const RootPoints plain = strandRootPositions(strands, nullptr);
    // State 0 means no points and 2 a usable root; a root off the scalp still counts.
    EXPECT_EQ(plain.states, (std::vector<uint8_t>{2, 0, 2, 2}));
    EXPECT_EQ(plain.positions[0].x, 5.0f);
    EXPECT_EQ(plain.positions[1].x, 0.0f);
    EXPECT_EQ(plain.positions[3].x, 8.0f);

    strands.addStrandChannel("_preview", 1.0f) = {1.0f, 1.0f, 0.0f, 0.5f};
    // A preview below 0.5 lowers the state to 1, while exactly 0.5 stays at 2.
    EXPECT_EQ(strandRootPositions(strands, nullptr).states, (std::vector<uint8_t>{2, 0, 1, 2}));

    // Copied because the shared grid is const and rest points have to be set; the shift by -100
    // makes rest and posed positions impossible to confuse.
    auto scalp = std::make_shared<ScalpMesh>(*optest::quadGrid(2, 2));
    std::vector<Vec3f> rest = scalp->points();
    for (Vec3f& p : rest)
        p.x -= 100.0f;
    scalp->setRestPoints(rest);
    const RootPoints onScalp = strandRootPositions(strands, scalp.get());
    EXPECT_EQ(onScalp.positions[0].x, scalp->restPositionAt({0, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}).x);
    EXPECT_LT(onScalp.positions[0].x, -90.0f) << "the rest-pose root, not the first point";
    EXPECT_EQ(onScalp.positions[2].x, 7.0f) << "off the scalp: the first point";
}

} // namespace
} // namespace velloran
