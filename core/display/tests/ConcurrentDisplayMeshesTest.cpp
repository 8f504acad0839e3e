/*
 * Checks that the parallel mesh builders give the same bytes whatever the thread count. buildAll
 * makes every layer from fixed inputs; the test runs it with one thread for reference, then with
 * two and with eight, and compares the results array by array. The thread count is set before each
 * build and put back from the environment at the end.
 */
#include "display/DisplaySettings.h"
#include "display/cardsDisplayMesh.h"
#include "display/instanceMarkersAndMeshes.h"
#include "display/pointVisibility.h"
#include "display/scaleMeshGeometry.h"
#include "display/strandMeshGeometry.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "mesh/ScaleMesh.h"
#include "mesh/ScalpMesh.h"
#include "meshLayerFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

// The trace adds the layer's name to a failure, which the array checks alone would not tell.
void expectSameGeometry(const DisplayGeometry& a, const DisplayGeometry& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(test::sameBytes(a.positions, b.positions));
    EXPECT_TRUE(test::sameBytes(a.normals, b.normals));
    EXPECT_TRUE(test::sameBytes(a.tangents, b.tangents));
    EXPECT_TRUE(test::sameBytes(a.colors, b.colors));
    EXPECT_TRUE(test::sameBytes(a.texCoords, b.texCoords));
    EXPECT_TRUE(test::sameBytes(a.indices, b.indices));
}

// Every parallel fill of the mesh layers, at one thread count.
struct MeshLayers {
    DisplayGeometry markers, meshes, cards, strandMeshes, scales;
    std::vector<float> visibility;
};

MeshLayers buildAll() {
    MeshLayers m;
    // Every third placement's prototype is missing: markers and meshes interleave.
    const InstancePrototype proto = test::prototypeOf(20, 12);
    std::vector<InstancePlacement> placements = test::placementsOf(20000, 0);
    // Placements 0, 3, 6 and so on refer to entry 1 of the prototype list below, which is null.
    for (std::size_t i = 0; i < placements.size(); i += 3)
        placements[i].prototype = 1;
    instanceMarkersAndMeshes(m.markers, m.meshes, placements, {&proto, nullptr});

    std::vector<std::array<int32_t, 2>> shapes;
    // The first number runs from 2 to 8 and the second from -1 to 2, so neighbouring cards differ
    // in shape; c = 5 gives {7, 0}.
    for (int32_t c = 0; c < 5000; ++c)
        shapes.push_back({2 + c % 7, c % 4 - 1});
    m.cards = cardsDisplayMesh(test::cardMeshOf(shapes), true);

    const std::shared_ptr<const StrandSet> strands = test::manyStrands(5000);
    // Both sources use the same strands, so the second one's ranges must begin where the first
    // one's end.
    m.strandMeshes = strandMeshGeometry(
        {test::meshSourceOf(strands, 0, 5), test::meshSourceOf(strands, 1, 2)}, nullptr, {});

    ScaleMesh scale;
    // Far more than the 4096 vertices scaleMeshGeometry passes as its task size, so there is work
    // for several tasks.
    for (uint32_t v = 0; v < 50000; ++v) {
        const auto f = static_cast<float>(v);
        scale.positions.push_back({f, 0.5f * f, 1.0f});
        scale.normals.push_back({0, 1, 0});
        scale.tangents.push_back({1, 0, 0});
        scale.uvs.push_back({0.001f * f, 1.0f - 0.001f * f});
        scale.colors.push_back({0.1f, 0.2f, 0.3f});
        // The modulo keeps the last triangles in range: v = 49999 gives 49999, 0, 1.
        scale.indices.insert(scale.indices.end(), {v, (v + 1) % 50000, (v + 2) % 50000});
    }
    m.scales = scaleMeshGeometry(scale);

    const std::shared_ptr<const ScalpMesh> scalp = test::gridScalp(2500);
    std::vector<Vec3f> points(100000);
    // A flat grid of 100 columns and 1000 rows, 0.01 apart; i = 250 gives x = 0.5 and z = 0.02.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {0.01f * static_cast<float>(i % 100), -0.1f,
                     0.01f * static_cast<float>(i / 100)};
    m.visibility = pointVisibility(points, {0.5f, 2.0f, 0.5f}, 1.0f, {scalp});
    return m;
}

TEST(ConcurrentDisplayMeshes, ByteIdenticalAtOneTwoAndEightThreads) {
    setThreadCount(1);
    const MeshLayers one = buildAll();
    // Two empty results would compare equal, so the reference must hold something for the
    // comparison to mean anything.
    ASSERT_FALSE(one.markers.isEmpty());
    ASSERT_FALSE(one.meshes.isEmpty());
    for (const std::size_t threads : {2, 8}) {
        SCOPED_TRACE(threads);
        setThreadCount(threads);
        const MeshLayers more = buildAll();
        expectSameGeometry(one.markers, more.markers, "markers");
        expectSameGeometry(one.meshes, more.meshes, "meshes");
        expectSameGeometry(one.cards, more.cards, "cards");
        expectSameGeometry(one.strandMeshes, more.strandMeshes, "strand meshes");
        expectSameGeometry(one.scales, more.scales, "scales");
        EXPECT_TRUE(test::sameBytes(one.visibility, more.visibility));
    }
    setThreadCount(threadCountFromEnvironment());
    // Some points sit under the scalp, some beside it.
    EXPECT_NE(std::count(one.visibility.begin(), one.visibility.end(), 1.0f), 0);
    // Together with the check before it, this rules out a result that is 1 everywhere or nowhere,
    // which could also match at every thread count.
    EXPECT_NE(std::count(one.visibility.begin(), one.visibility.end(), 1.0f),
              static_cast<std::ptrdiff_t>(one.visibility.size()));
}

} // namespace
} // namespace velloran
