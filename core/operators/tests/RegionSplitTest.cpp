/*
 * Checks how guides and strand roots are sorted into regions by painted colour. Guide colours are
 * read from the map at each guide's face and clustered into regions; root colours are handed in
 * ready-made through the source and matched to those regions. The result can then be passed to the
 * next build, which reuses its root regions if they come out the same.
 */
#include "operators/interpolate/RegionSplit.h"

#include "graph/EvalContext.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velloran {
namespace {

// A grid whose triangles are painted one colour each.
std::shared_ptr<const RegionMap> paintedTriangles(const std::vector<Vec3f>& perTriangle) {
    auto scalp = std::make_shared<ScalpMesh>(*optest::quadGrid(4, 4));
    std::vector<ScalpMesh::Color> corners;
    for (std::size_t t = 0; t < scalp->triangles().size(); ++t) {
        // Colours repeat when the grid has more triangles than the list. The three corners of a
        // triangle get the same colour, so the position inside the face does not affect what a
        // root reads.
        const Vec3f& c = perTriangle[t % perTriangle.size()];
        for (int k = 0; k < 3; ++k)
            corners.push_back({c.x, c.y, c.z, 1.0f});
    }
    scalp->setColorSet("zones", corners);
    return std::make_shared<const RegionMap>(EvalContext{}, "zones", scalp);
}

RegionSource sourceOf(std::shared_ptr<const RegionMap> map, std::vector<Vec3f> rootColours) {
    RegionSource source;
    source.map = std::move(map);
    source.rootColours = std::make_shared<const std::vector<Vec3f>>(std::move(rootColours));
    source.name = "zones";
    return source;
}

std::vector<StrandRoot> onFaces(const std::vector<int32_t>& faces) {
    std::vector<StrandRoot> roots;
    for (int32_t f : faces)
        roots.push_back({f, 0.3f, 0.3f});
    return roots;
}

TEST(RegionSplit, SoftPaintBetweenTwoRegionsJoinsTheNearer) {
    const Vec3f red{1.0f, 0.0f, 0.0f}, blue{0.0f, 0.0f, 1.0f}, purple{0.5f, 0.0f, 0.52f};
    const Vec3f nearRed{0.95f, 0.05f, 0.0f};
    // Faces 0-3 red, 4-7 blue, 8 purple, 9 nearly red.
    const auto map =
        paintedTriangles({red, red, red, red, blue, blue, blue, blue, purple, nearRed});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last two roots are white, which is too far from both regions, and NaN, which compares
    // with nothing.
    const RegionSource source =
        sourceOf(map, {red, blue, purple, nearRed, {1.0f, 1.0f, 1.0f}, {nan, nan, nan}});
    const auto split =
        buildRegionSplit(source, onFaces({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}), nullptr);
    ASSERT_EQ(split->regionColours.size(), 2u);
    // Regions in cluster creation order (guides sorted by colour: blue first); the red cluster
    // holds the nearly red guide too, so its mean leans toward it.
    EXPECT_EQ(split->regionColours[0].z, 1.0f);
    EXPECT_FLOAT_EQ(split->regionColours[1].x, (4.0f * 1.0f + 0.95f) / 5.0f);
    // Purple is about 0.69 from blue and about 0.71 from the red mean, so guide 8 joins blue,
    // region 0. It does not shift that region's mean, whose z stays exactly 1. The guide on face
    // -1 has no colour and gets -1.
    EXPECT_EQ(split->guideRegion, (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 0, 0, 1, -1}));
    EXPECT_EQ(*split->rootRegion, (std::vector<int32_t>{1, 0, 0, 1, -1, -1}));
}

TEST(RegionSplit, SharesTheRootRegionsOfAnUnchangedSplit) {
    const Vec3f red{1.0f, 0.0f, 0.0f}, green{0.0f, 1.0f, 0.0f};
    const auto map = paintedTriangles({red, green});
    const RegionSource source = sourceOf(map, {red, green, green});
    const auto first = buildRegionSplit(source, onFaces({0, 1, 2, 3}), nullptr);
    // The guides come in another order but lead to the same regions for the roots, so the new
    // split must hold the very same rootRegion pointer, not an equal copy.
    const auto again = buildRegionSplit(source, onFaces({2, 3, 0, 1}), first.get());
    EXPECT_EQ(again->rootRegion, first->rootRegion);
    EXPECT_TRUE(sameRegionSplit(*first, *again));

    // The two colours are about 0.054 apart, so they merge, and the green roots lose the region
    // they had in the first split.
    const auto oneColour = paintedTriangles({red, {0.98f, 0.05f, 0.0f}});
    const auto merged =
        buildRegionSplit(sourceOf(oneColour, {red, green, green}), onFaces({0, 1}), first.get());
    EXPECT_EQ(merged->regionColours.size(), 1u) << "guide colours within 0.1 form one region";
    EXPECT_NE(merged->rootRegion, first->rootRegion);
    EXPECT_FALSE(sameRegionSplit(*first, *merged));
}

} // namespace
} // namespace velloran
