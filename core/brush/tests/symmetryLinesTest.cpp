#include "brush/symmetryLines.h"

#include "brushFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/Symmetry.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(symmetryLines, ThePlaneCutsEachTriangleOnce) {
    const auto plane = brushtest::flatPlane();
    // x = 0.5 crosses both triangles of the square, lifted 0.1 up the normal.
    const std::vector<Vec3f> lines =
        symmetryLines(*plane, makeSymmetry(0, 0.5f, false, nullptr), 0.1f);
    ASSERT_EQ(lines.size(), 4u);
    for (const Vec3f& p : lines) {
        EXPECT_NEAR(p.x, 0.5f, 1e-6f);
        EXPECT_NEAR(p.y, 0.1f, 1e-6f);
    }
    EXPECT_TRUE(symmetryLines(*plane, makeSymmetry(-1, 0.0f, false, nullptr), 0.1f).empty());
    // x = -1 touches the square's left edge: its vertices count as the non-negative side.
    EXPECT_TRUE(symmetryLines(*plane, makeSymmetry(0, -1.0f, false, nullptr), 0.0f).empty());
}

TEST(symmetryLines, TheTopologySeamIsDrawnOncePerEdge) {
    const ScalpMesh strip({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-2, 0, 1}, {0, 0, 1}, {2, 0, 1}},
                          {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}});
    const std::vector<Vec3f> lines = symmetryLines(strip, makeSymmetry(-1, 0, true, &strip), 0.0f);
    ASSERT_EQ(lines.size(), 2u) << "the edge from (0, 0, 0) to (0, 0, 1), shared by two triangles";
    EXPECT_EQ(lines[0].x, 0.0f);
    EXPECT_EQ(lines[1].x, 0.0f);
    EXPECT_NE(lines[0].z, lines[1].z);
}

} // namespace
} // namespace velloran
