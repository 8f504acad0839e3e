/*
 * Checks the mesh that shows a scalp map: scalpDisplayMesh takes the scalp's points and triangles,
 * lifts each point along its normal and turns the map's values into vertex colours. mapOf builds
 * the map view, whose value count must be the point count times the channels. The tests cover the
 * choice and clamping of channels, inputs that yield nothing, and the lower limit on the scalp
 * size from which the lift is taken.
 */
#include "display/scalpDisplayMesh.h"

#include "display/DisplayInputs.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Values are interleaved by point: value c of point i is at i x channels + c. The count is not
// checked here, so a test can pass a wrong one on purpose.
ScalpMapView mapOf(int32_t channels, const char* channel, std::vector<float> values) {
    ScalpMapView map;
    map.name = "density";
    map.channels = channels;
    map.channel = channel;
    map.values = std::make_shared<const std::vector<float>>(std::move(values));
    return map;
}

TEST(scalpDisplayMesh, MapValuesAsColoursOnTheLiftedScalp) {
    // The unit square facing +y: every normal is +y, the diagonal sqrt(2).
    const auto scalp = test::squareScalp();
    const std::vector<float> four{0.1f, 0.2f, 0.3f,  0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                  0.9f, 1.5f, -0.5f, 0.0f, 0.3f, 0.2f, 0.1f, 1.0f};
    // Channel a takes the fourth value of each point: 0.4, 0.8, 0 and 1. With a single channel the
    // name g makes no difference, and the value goes to all three components.
    const struct {
        const char* name;
        ScalpMapView map;
        std::vector<Vec3f> colors;
    } cases[] = {
        {"channel a",
         mapOf(4, "a", four),
         {{0.4f, 0.4f, 0.4f}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}, {1, 1, 1}}},
        {"channel x reads the first",
         mapOf(4, "x", four),
         {{0.1f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.9f, 0.9f}, {0.3f, 0.3f, 0.3f}}},
        {"rgb, clamped",
         mapOf(4, "rgb", four),
         {{0.1f, 0.2f, 0.3f}, {0.5f, 0.6f, 0.7f}, {0.9f, 1.0f, 0.0f}, {0.3f, 0.2f, 0.1f}}},
        {"one channel as grey, clamped",
         mapOf(1, "g", {1.5f, -0.5f, 0.5f, 0.25f}),
         {{1, 1, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}}},
    };
    const float offset = 0.0015f * std::sqrt(2.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayGeometry g = scalpDisplayMesh(scalp.get(), c.map);
        EXPECT_TRUE(g.triangles);
        EXPECT_TRUE(g.normals.empty());
        ASSERT_EQ(g.vertexCount(), 4u);
        EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
        for (uint64_t i = 0; i < 4; ++i) {
            test::expectNear(test::positionOf(g, i), scalp->points()[i] + Vec3f{0, offset, 0},
                             1e-7f);
            EXPECT_EQ(test::colorOf(g, i), c.colors[i]) << i;
            EXPECT_EQ(g.colors[4 * i + 3], 1.0f) << i;
        }
    }
}

TEST(scalpDisplayMesh, NothingForAMapOfTheWrongSize) {
    const auto scalp = test::squareScalp();
    // Four points need 16 values at four channels and 4 at one; here the two counts are swapped.
    EXPECT_TRUE(scalpDisplayMesh(scalp.get(), mapOf(4, "rgb", std::vector<float>(4, 0.5f)))
                    .positions.empty());
    EXPECT_TRUE(scalpDisplayMesh(scalp.get(), mapOf(1, "rgb", std::vector<float>(16, 0.5f)))
                    .positions.empty());
    ScalpMapView noValues = mapOf(1, "rgb", {});
    // A missing array is a different case from an empty one, so the pointer itself is cleared.
    noValues.values.reset();
    EXPECT_TRUE(scalpDisplayMesh(scalp.get(), noValues).positions.empty());
    EXPECT_TRUE(
        scalpDisplayMesh(nullptr, mapOf(1, "rgb", std::vector<float>(4, 0.5f))).positions.empty());
}

TEST(scalpDisplayMesh, TinyAndCollapsedScalpsUseTheSmallestDiagonal) {
    const ScalpMapView map = mapOf(1, "rgb", {0.5f, 0.5f, 0.5f});
    // A triangle 1e-7 across, facing +y: lifted by 0.0015 x 1e-6.
    const ScalpMesh tiny({{0, 0, 0}, {0, 0, 1e-7f}, {1e-7f, 0, 1e-7f}}, {{0, 1, 2}});
    const DisplayGeometry lifted = scalpDisplayMesh(&tiny, map);
    ASSERT_EQ(lifted.vertexCount(), 3u);
    // The true diagonal, about 1.4e-7, is below the floor of 1e-6; using it would give a lift
    // about seven times smaller.
    EXPECT_FLOAT_EQ(lifted.positions[1], 0.0015f * 1e-6f);
    // All points in one place: no normal, so nothing moves.
    const ScalpMesh collapsed({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
    const DisplayGeometry g = scalpDisplayMesh(&collapsed, map);
    ASSERT_EQ(g.vertexCount(), 3u);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(test::positionOf(g, i), (Vec3f{1, 1, 1})) << i;
}

} // namespace
} // namespace velloran
