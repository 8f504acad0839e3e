/*
 * Checks the up vector computed from a guide's points and a normal, including the inputs that must
 * return the fallback, and the direction in which a guide leaves its root.
 */
#include "guides/orientFrameUp.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(orientFrameUp, CrossesTheNormalWithTheGuidesDirectionAcrossIt) {
    // Not of unit length, so it cannot be mistaken for a computed result.
    const Vec3f fallback{7, 7, 7};
    // Length 2 on purpose: the expected vectors still have length 1.
    const Vec3f up{0, 0, 2};
    const struct {
        const char* name;
        std::vector<Vec3f> points;
        Vec3f normal;
        Vec3f expected;
    } cases[] = {
        {"root to tip", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, up, {0, 1, 0}},
        {"the first segment when the tip is straight up",
         {{0, 0, 0}, {0, -1, 1}, {0, 0, 3}},
         up,
         {1, 0, 0}},
        {"all along the normal", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, up, fallback},
        {"one point", {{0, 0, 0}}, up, fallback},
        {"a zero normal", {{0, 0, 0}, {1, 0, 0}}, {}, fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orientFrameUp(c.points, c.normal, fallback), c.expected) << c.name;
}

TEST(orientFrameUp, RootDirection) {
    EXPECT_EQ(rootDirection({{1, 1, 1}, {1, 1, 3}}), (Vec3f{0, 0, 1}));
    // Without a second point there is no direction, and +y is returned.
    EXPECT_EQ(rootDirection({{1, 1, 1}}), (Vec3f{0, 1, 0}));
    EXPECT_EQ(rootDirection({}), (Vec3f{0, 1, 0}));
}

} // namespace
} // namespace velloran
