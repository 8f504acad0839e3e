/*
 * Checks that an AxisTurn, built once from an axis and angle and then applied to several vectors,
 * matches rotateAboutAxis exactly, with no tolerance for rounding.
 */
#include "operators/deform/AxisTurn.h"

#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(AxisTurn, GivesTheBitsOfRotateAboutAxis) {
    const Vec3f axis = normalized(Vec3f{0.3f, -0.8f, 0.5f});
    for (const float angle : {0.0f, 0.1f, -1.3f, 3.14159265f, 7.0f}) {
        const AxisTurn turn(axis, angle);
        for (const Vec3f v : {Vec3f{1, 0, 0}, Vec3f{0.2f, 0.7f, -3.0f}, Vec3f{}}) {
            const Vec3f a = turn.apply(v);
            const Vec3f b = rotateAboutAxis(v, axis, angle);
            EXPECT_EQ(a, b) << angle;
        }
    }
    // A default-constructed turn leaves vectors as they are.
    EXPECT_EQ(AxisTurn().apply({1, 2, 3}), (Vec3f{1, 2, 3}));
}

} // namespace
} // namespace velloran
