#include "presets/scalpExtent.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ScalpExtent, LargestBoxExtentOrNone) {
    const std::vector<ScalpMesh::Triangle> none;
    EXPECT_EQ(scalpExtent(ScalpMesh()), std::nullopt);
    // Flat in the x-z plane: z spans more than x.
    const ScalpMesh flat({{0, 1, 0}, {2, 1, -1}, {1, 1, 4}}, none);
    EXPECT_EQ(scalpExtent(flat), 5.0);
    const ScalpMesh wide({{-3, 0, 0}, {3, 1, 1}}, none);
    EXPECT_EQ(scalpExtent(wide), 6.0);
    const ScalpMesh point({{1, 2, 3}, {1, 2, 3}}, none);
    EXPECT_EQ(scalpExtent(point), std::nullopt);
}

} // namespace
} // namespace velloran
