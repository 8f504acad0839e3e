/*
 * Runs orientTriangles over the unit square with one normal per point and compares the whole index
 * list. The order 0, 1, 2 winds counter-clockwise seen from +Z, so normals along -Z ask for a
 * flip.
 */
#include "exchange/gltf/orientTriangles.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using test::kSquare;

TEST(OrientTriangles, SwapsTheCornersOfTrianglesFacingAgainstTheirNormals) {
    struct Case {
        const char* name;
        std::vector<Vec3f> normals;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> expected;
    };
    // A flip keeps the first corner and swaps the other two, so 0, 2, 3 becomes 0, 3, 2. Normals
    // at right angles to the triangle's facing give a tie, and a tie keeps the order.
    const std::vector<Case> cases = {
        {"along the normals",
         std::vector<Vec3f>(4, {0, 0, 1}),
         {0, 1, 2, 0, 2, 3},
         {0, 1, 2, 0, 2, 3}},
        {"against the normals",
         std::vector<Vec3f>(4, {0, 0, -1}),
         {0, 1, 2, 0, 2, 3},
         {0, 2, 1, 0, 3, 2}},
        // The three normals are summed: one outvoted corner does not flip the triangle.
        {"summed normals", {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 2}, {0, 1, 2}},
        {"normals in the plane", std::vector<Vec3f>(4, {1, 0, 0}), {0, 2, 1}, {0, 2, 1}},
        {"a trailing pair stays",
         std::vector<Vec3f>(4, {0, 0, -1}),
         {0, 1, 2, 2, 1},
         {0, 2, 1, 2, 1}},
        {"an index past the positions stays",
         std::vector<Vec3f>(4, {0, 0, -1}),
         {0, 1, 9},
         {0, 1, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orientTriangles(c.indices, kSquare, c.normals), c.expected) << c.name;
}

} // namespace
} // namespace velloran
