#include "images/vertexMapBrushes.h"

#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(brushVertexWeights, ReachesOnlyTheConnectedSurfaceInsideTheRadius) {
    const auto strip = testkit::foldedStrip(0.1f);
    const Vec3f centre{0.3f, 0.5f, 0.0f};
    bool upperInReach = false;
    for (const Vec3f& p : strip->points())
        upperInReach = upperInReach || (p.z > 0.05f && length(p - centre) < 0.15f);
    ASSERT_TRUE(upperInReach);
    const std::vector<VertexWeight> weights = brushVertexWeights(*strip, centre, 0.15f, {});
    ASSERT_FALSE(weights.empty());
    for (const VertexWeight& w : weights)
        EXPECT_EQ(strip->points()[w.vertex].z, 0.0f) << "vertex " << w.vertex;

    const auto grid = testkit::gridScalp(4, 4); // vertices 0.25 apart
    const std::vector<VertexWeight> atRadius =
        brushVertexWeights(*grid, {0.5f, 0.5f, 0}, 0.25f, {});
    ASSERT_EQ(atRadius.size(), 1u) << "the four neighbours at the radius weigh 0";
    EXPECT_EQ(atRadius[0].vertex, 12u);
    const std::vector<VertexWeight> called =
        brushVertexWeights(*grid, {0.5f, 0.5f, 0}, 0.26f, [](const Vec3f&) { return 1.7f; });
    ASSERT_EQ(called.size(), 5u);
    EXPECT_EQ(called[0].weight, 1.0f);
}

TEST(brushVertexWeights, GivesNothingForEmptyDabs) {
    const auto grid = testkit::gridScalp(2, 2);
    const ScalpMesh empty;
    EXPECT_TRUE(brushVertexWeights(*grid, {0.5f, 0.5f, 0}, 0.0f, {}).empty());
    EXPECT_TRUE(brushVertexWeights(*grid, {0.5f, 0.5f, 0}, -1.0f, {}).empty());
    EXPECT_TRUE(brushVertexWeights(*grid, {0.5f, 0.5f, 2}, 1.0f, {}).empty()) << "too far";
    EXPECT_TRUE(brushVertexWeights(empty, {0, 0, 0}, 1.0f, {}).empty());
    EXPECT_TRUE(brushVertexWeights(*grid, {NAN, 0.5f, 0}, 1.0f, {}).empty());
}

TEST(vertexNeighbors, MergesCoincidentPoints) {
    const auto scalp = testkit::twoIslandScalp(1); // two 1 x 2 halves, seam at x = 0.5
    const VertexNeighbors neighbors = vertexNeighbors(*scalp);
    ASSERT_EQ(neighbors.offsets.size(), scalp->points().size() + 1);
    // Point 1 (left half, x = 0.5, y = 0) and point 6 (right half's copy) share one list.
    const auto list = [&](std::size_t v) {
        return std::vector<uint32_t>(neighbors.neighbors.begin() + neighbors.offsets[v],
                                     neighbors.neighbors.begin() + neighbors.offsets[v + 1]);
    };
    EXPECT_EQ(list(1), list(6));
    EXPECT_EQ(list(1), (std::vector<uint32_t>{0, 3, 7, 9}));
}

TEST(stampVertexMap, MovesTowardTheTargetWithinLimits) {
    const auto grid = testkit::gridScalp(1, 1);
    const struct {
        float strength, weight, target, expected;
    } cases[] = {{2.0f, 0.7f, 0.8f, 0.8f}, {-0.5f, 1.0f, 0.8f, 0.2f}, {1.0f, 1.0f, 1.5f, 1.0f}};
    for (const auto& c : cases) {
        std::vector<float> values(4, 0.2f);
        const int64_t changed =
            stampVertexMap(values, 1, 0, *grid, {{2, c.weight}}, c.strength, {c.target, 0, 0, 0});
        EXPECT_FLOAT_EQ(values[2], c.expected) << c.strength;
        EXPECT_EQ(changed, c.expected != 0.2f ? 1 : 0);
    }
    for (const auto& [mask, expected] : {std::pair{8, std::array<float, 4>{0, 0, 0, 1}},
                                         std::pair{7, std::array<float, 4>{1, 1, 1, 0}}}) {
        std::vector<float> colour(16, 0.0f);
        stampVertexMap(colour, 4, mask, *grid, {{1, 1.0f}}, 1.0f, {1, 1, 1, 1});
        EXPECT_EQ(std::vector<float>(colour.begin() + 4, colour.begin() + 8),
                  std::vector<float>(expected.begin(), expected.end()))
            << "mask " << mask;
    }
    std::vector<float> wrong(3, 0.0f);
    EXPECT_EQ(testkit::thrownMessage([&] {
                  stampVertexMap(wrong, *grid, {0.5f, 0.5f, 0}, 1, 1, 1, {});
              }),
              "stampVertexMap: one value per scalp vertex and channel");
}

TEST(smoothVertexMap, AveragesNeighboursAndIgnoresTheSign) {
    const auto grid = testkit::gridScalp(2, 2);
    const VertexNeighbors neighbors = vertexNeighbors(*grid);
    std::vector<float> values(9, 0.0f);
    values[4] = 1.0f; // the centre vertex, with 6 neighbours
    std::vector<float> half = values;
    EXPECT_EQ(smoothVertexMap(half, 1, 1, *grid, neighbors, {{4, 1.0f}, {0, 1.0f}}, -0.5f), 2);
    EXPECT_FLOAT_EQ(half[4], 1.0f + (1.0f / 7.0f - 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(half[0], 0.5f * (1.0f / 4.0f)) << "from the values before the call";

    std::vector<float> flat(9, 0.5f);
    EXPECT_EQ(smoothVertexMap(flat, 1, 1, *grid, neighbors, {{4, 1.0f}}, 1.0f), 0);

    const VertexNeighbors other = vertexNeighbors(*testkit::gridScalp(3, 3));
    EXPECT_EQ(
        testkit::thrownMessage([&] {
            smoothVertexMap(values, *grid, other, {0.5f, 0.5f, 0}, 1, 1, {});
        }),
        "smoothVertexMap: one value per scalp vertex and channel, with the scalp's neighbors");
    EXPECT_EQ(values[4], 1.0f);
    EXPECT_GT(smoothVertexMap(values, *grid, neighbors, {0.5f, 0.5f, 0}, 0.6f, 1.0f, {}), 0);
}

} // namespace
} // namespace velloran
