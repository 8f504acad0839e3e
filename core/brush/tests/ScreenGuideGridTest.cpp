#include "brush/ScreenGuideGrid.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ScreenGuideGrid, ListsThatDoNotProjectMakeAnEmptyGrid) {
    const ToolView view = brushtest::frontView();
    const std::vector<Vec3f> behind{{0, 0, 9}, {0, 1, 9}};
    const ScreenGuideGrid grid(view, {&behind, nullptr}, 24.0f);
    EXPECT_EQ(grid.columns, 0);
    EXPECT_TRUE(grid.guidesNear(32, 32, 100).empty());

    const std::vector<Vec3f> a{{0, 0, 0}, {0.01f, 0, 0}}, b{{0.8f, 0.8f, 0}};
    const ScreenGuideGrid two(view, {&a, &behind, &b}, 1.0f);
    EXPECT_EQ(two.guidesNear(32, 32, 0.5f), (std::vector<uint32_t>{0}));
    EXPECT_EQ(two.guidesNear(32, 32, 64.0f), (std::vector<uint32_t>{0, 2}));
    EXPECT_TRUE(two.guidesNear(-100, -100, 2.0f).empty());
}

} // namespace
} // namespace velloran
