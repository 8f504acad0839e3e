/*
 * Samples painted scalp colours at strand roots and checks the resulting region source: one colour
 * per strand, in strand order, along with the map, name and hash it was given. Roots without a
 * triangle under them get NaN instead of a colour.
 */
#include "operators/interpolate/sampleRootColours.h"

#include "graph/EvalContext.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "scalpFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(sampleRootColours, ReadsThePaintUnderEveryRootAndNaNOffTheScalp) {
    // Copies the grid, since quadGrid returns a const mesh and the colours still have to be set.
    auto scalp = std::make_shared<ScalpMesh>(*optest::quadGrid(1, 1));
    // Three corner colours per triangle: triangle 0 is red and triangle 1 blue throughout, so
    // where in the triangle a root sits doesn't affect the expected colour.
    scalp->setColorSet(
        "zones",
        {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
    auto map = std::make_shared<const RegionMap>(EvalContext{}, "zones", scalp);
    StrandSet strands;
    // Out of order on purpose to tie colours to strands, not faces. Face -1 is off the scalp and
    // face 2 lies past the two triangles; adding 10 keeps the ids from going negative.
    for (int32_t face : {1, -1, 0, 2}) {
        strands.addStrand(uint64_t(face + 10), {{0, 0, 0}, {0, 1, 0}}, {}, {face, 0.2f, 0.2f});
    }
    const auto source = sampleRootColours(map, strands, "zones", 77);
    EXPECT_EQ(source->map, map);
    EXPECT_EQ(source->name, "zones");
    EXPECT_EQ(source->mapHash, 77u);
    const std::vector<Vec3f>& colours = *source->rootColours;
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0], (Vec3f{0, 0, 1}));
    EXPECT_EQ(colours[2], (Vec3f{1, 0, 0}));
    for (std::size_t i : {1u, 3u}) {
        EXPECT_TRUE(std::isnan(colours[i].x)) << i;
        EXPECT_TRUE(std::isnan(colours[i].z)) << i;
    }
}

} // namespace
} // namespace velloran
