#include "display/addArrowLines.h"

#include "display/DisplayGeometry.h"
#include "guideFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(AddArrowLines, ShaftFromTheLiftedBaseAndAHeadAcrossTheNormal) {
    DisplayGeometry g;
    // Direction of length 2: the shaft is twice as long, the head's back scales with it.
    addArrowLines(g, {1, 0, 0}, {0, 0, 2}, {0, 1, 0}, 0.5f, true, 0.1f);
    ASSERT_EQ(g.vertexCount(), 5u);
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 3, 3, 4}));
    test::expectNear(test::positionOf(g, 0), {1, 0.1f, 0});
    test::expectNear(test::positionOf(g, 1), {1, 0.1f, 1});
    // side = n x t normalised = +x; back = tip - t 0.175.
    test::expectNear(test::positionOf(g, 2), {1.15f, 0.1f, 0.65f});
    test::expectNear(test::positionOf(g, 3), {1, 0.1f, 1});
    test::expectNear(test::positionOf(g, 4), {0.85f, 0.1f, 0.65f});
}

TEST(AddArrowLines, EdgeCases) {
    DisplayGeometry along;
    addArrowLines(along, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1.0f, true, 0.0f);
    // Parallel to the normal: no side, both head points at back on the shaft.
    test::expectNear(test::positionOf(along, 2), {0, 0.65f, 0});
    test::expectNear(test::positionOf(along, 4), {0, 0.65f, 0});
    DisplayGeometry none;
    addArrowLines(none, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 0.0f, false, 0.0f);
    ASSERT_EQ(none.vertexCount(), 2u);
    EXPECT_EQ(none.indices.size(), 2u);
    test::expectNear(test::positionOf(none, 1), {1, 2, 3});
}

} // namespace
} // namespace velloran
