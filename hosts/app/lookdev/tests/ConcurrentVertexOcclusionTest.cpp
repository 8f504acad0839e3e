#include "app/lookdev/SurfaceGeometry.h"
#include "app/lookdev/detail/OcclusionRays.h"

#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"
#include "surfaceMeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran::app {
namespace {

TEST(ConcurrentVertexOcclusion, GivesTheSameBitsAtOneAndEightThreads) {
    // A sphere half under a plane that cuts it, among its own occluders: open, hidden and
    // partly hidden points.
    const auto sphere = surfacetest::weldedSphere(1.0f, 24, 16);
    const auto plane = surfacetest::flatGrid(3, 4.0f, 0.5f);
    const std::vector<std::shared_ptr<const ScalpMesh>> occluders{sphere, plane};
    setThreadCount(1);
    const std::vector<float> one = vertexOcclusion(*sphere, occluders, 32, 3.0f);
    setThreadCount(8);
    const std::vector<float> eight = vertexOcclusion(*sphere, occluders, 32, 3.0f);
    setThreadCount(0);
    EXPECT_EQ(one, eight);
    int partial = 0;
    for (float v : one)
        partial += v > 0.0f && v < 1.0f;
    EXPECT_GT(partial, 0);
}

// The bake by nearest hits: a ray is blocked when an occluder's nearest hit is nearer than
// maxDistance.
std::vector<float>
occlusionByNearestHits(const ScalpMesh& mesh,
                       const std::vector<std::shared_ptr<const ScalpMesh>>& occluders, int rays,
                       float maxDistance) {
    const std::vector<Vec3f> normals = vertexNormals(mesh);
    std::vector<float> open;
    for (std::size_t a = 0; a < mesh.points().size(); ++a) {
        const detail::OcclusionRays hemisphere(normals[a]);
        const Vec3f origin = mesh.points()[a] + normals[a] * (0.001f * maxDistance);
        int blocked = 0;
        for (int i = 0; i < rays; ++i)
            for (const auto& occluder : occluders) {
                float t = 0.0f;
                if (occluder->intersectRay(origin, hemisphere.direction(a, i, rays), nullptr, &t) &&
                    t < maxDistance) {
                    ++blocked;
                    break;
                }
            }
        open.push_back(1.0f - static_cast<float>(blocked) / static_cast<float>(rays));
    }
    return open;
}

TEST(ConcurrentVertexOcclusion, EqualsTheBakeByNearestHitsAtAnyThreadCount) {
    // A bumpy sphere with a second one pressed into its side: rays blocked near and far, and
    // limits that cut some hits off.
    const auto sphere = surfacetest::weldedSphere(1.0f, 40, 30);
    std::vector<Vec3f> moved;
    for (const Vec3f& p : sphere->points())
        moved.push_back(p * 0.6f + Vec3f{1.1f, 0.2f, 0.0f});
    const auto second = std::make_shared<const ScalpMesh>(sphere->withPoints(std::move(moved)));
    const std::vector<std::shared_ptr<const ScalpMesh>> occluders{sphere, second};
    for (const float maxDistance : {0.3f, 1.0f, 4.0f}) {
        const std::vector<float> expected =
            occlusionByNearestHits(*sphere, occluders, 24, maxDistance);
        for (const std::size_t threads : {1u, 2u, 8u}) {
            setThreadCount(threads);
            EXPECT_EQ(vertexOcclusion(*sphere, occluders, 24, maxDistance), expected)
                << maxDistance << " at " << threads << " threads";
        }
        setThreadCount(0);
    }
}

TEST(ConcurrentVertexOcclusion, EqualsTheBakeByNearestHitsAtTheHorizonAndTheLimit) {
    // Strips beside a grid just below, on and just above its points' horizon, and a wall at the
    // limit's distance: occluders a point's rays barely reach or barely miss.
    const auto grid = surfacetest::flatGrid(6, 1.0f);
    const auto strip = [](float z0, float z1, float x) {
        std::vector<Vec3f> corners{{x, -1, z0}, {x + 2, -1, z1}, {x + 2, 2, z1}, {x, 2, z0}};
        return std::make_shared<const ScalpMesh>(
            std::move(corners), std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    };
    const float maxDistance = 0.8f;
    const std::vector<std::shared_ptr<const ScalpMesh>> occluders{
        grid,
        strip(-0.01f, -0.01f, 1.1f),
        strip(0.0f, 0.0f, -2.1f),
        strip(0.0f, 0.05f, 1.05f),
        surfacetest::flatGrid(4, 1.0f, maxDistance),
        strip(-0.3f, 0.3f, -maxDistance - 2.0f)};
    const std::vector<float> expected = occlusionByNearestHits(*grid, occluders, 48, maxDistance);
    int partial = 0;
    for (const float v : expected)
        partial += v > 0.0f && v < 1.0f;
    EXPECT_GT(partial, 0);
    for (const std::size_t threads : {1u, 2u, 8u}) {
        setThreadCount(threads);
        EXPECT_EQ(vertexOcclusion(*grid, occluders, 48, maxDistance), expected)
            << threads << " threads";
    }
    setThreadCount(0);
}

} // namespace
} // namespace velloran::app
