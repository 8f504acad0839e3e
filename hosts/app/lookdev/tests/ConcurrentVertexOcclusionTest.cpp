#include "app/lookdev/SurfaceGeometry.h"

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

} // namespace
} // namespace velloran::app
