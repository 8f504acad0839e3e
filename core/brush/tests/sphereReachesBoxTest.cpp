#include "brush/sphereReachesBox.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(sphereReachesBox, BoxesOnTheRimStillCount) {
    struct Case {
        Vec3f lo, hi;
        bool reached;
    };
    const Case cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, true},    // around the centre
        {{2.0002f, 0, 0}, {3, 1, 1}, true}, // radius x 1.0001
        {{2.001f, 0, 0}, {3, 1, 1}, false},
        {{1.5f, 1.5f, 0}, {3, 3, 1}, false}, // the corner gap is sqrt(4.5)
        {{1.4f, 1.4f, -1}, {3, 3, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sphereReachesBox({0, 0, 0}, 2.0f, c.lo, c.hi), c.reached)
            << c.lo.x << ", " << c.lo.y;
}

} // namespace
} // namespace velloran
