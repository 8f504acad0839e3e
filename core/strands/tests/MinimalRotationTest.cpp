/*
 * Checks the rotation that takes one unit vector onto another by the shortest way. The constructor
 * sorts the pair by their dot product into identity, half turn or general, and apply then turns
 * vectors according to that kind.
 */
#include "strands/MinimalRotation.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

TEST(MinimalRotation, KindsAndTurnedVectors) {
    struct Case {
        const char* name;
        Vec3f from, to;
        int32_t kind;
        Vec3f v, expected;
    };
    // A dot product of exactly 0.999999 or -0.999999 still counts as general, so the limits
    // themselves are excluded from the special kinds. At the negative limit one plus the cosine is
    // about 1e-6 and its inverse about a million, the hardest input for the general case.
    const Case cases[] = {
        {"same direction", {0, 0, 1}, {0, 0, 1}, MinimalRotation::Identity, {1, 2, 3}, {1, 2, 3}},
        {"opposite, x", {0, 0, 1}, {0, 0, -1}, MinimalRotation::HalfTurn, {1, 0, 0}, {-1, 0, 0}},
        {"opposite, z", {0, 0, 1}, {0, 0, -1}, MinimalRotation::HalfTurn, {0, 0, 1}, {0, 0, -1}},
        {"quarter about z, x",
         {1, 0, 0},
         {0, 1, 0},
         MinimalRotation::General,
         {1, 0, 0},
         {0, 1, 0}},
        {"quarter about z, y",
         {1, 0, 0},
         {0, 1, 0},
         MinimalRotation::General,
         {0, 1, 0},
         {-1, 0, 0}},
        {"quarter about z, z",
         {1, 0, 0},
         {0, 1, 0},
         MinimalRotation::General,
         {0, 0, 1},
         {0, 0, 1}},
        {"dot exactly 0.999999",
         {1, 0, 0},
         {0.999999f, 0.0014142f, 0},
         MinimalRotation::General,
         {1, 0, 0},
         {0.999999f, 0.0014142f, 0}},
        {"dot exactly -0.999999",
         {1, 0, 0},
         {-0.999999f, 0.0014142f, 0},
         MinimalRotation::General,
         {1, 0, 0},
         {-0.999999f, 0.0014142f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MinimalRotation r(c.from, c.to);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_TRUE(vec3Near(r.apply(c.v), c.expected, 1e-5f));
    }
    const MinimalRotation half({0, 0, 1}, {0, 0, -1});
    // Opposite vectors leave the axis open, so the choice made for z is pinned here: y, about
    // which x and z both flip.
    EXPECT_EQ(half.axis, (Vec3f{0, 1, 0}));
    const MinimalRotation same({0.6f, 0.8f, 0}, {0.6f, 0.8f, 0});
    const Vec3f odd{0.1f, -7.25f, 3e-9f};
    // Identity has to return the input exactly, even a component as small as 3e-9.
    EXPECT_EQ(same.apply(odd), odd);
    const MinimalRotation identity;
    EXPECT_EQ(identity.kind, MinimalRotation::Identity);
    EXPECT_EQ(identity.cosAngle, 1.0f);
    EXPECT_EQ(identity.invOnePlusCos, 1.0f);
}

TEST(MinimalRotation, TakesFromOntoTo) {
    std::mt19937 rng(3);
    std::normal_distribution<float> g;
    for (int i = 0; i < 200; ++i) {
        const Vec3f from = normalized({g(rng), g(rng), g(rng)});
        // Random pairs practically never come out opposite, so every tenth pair is made so on
        // purpose.
        const Vec3f to = i % 10 == 0 ? -from : normalized({g(rng), g(rng), g(rng)});
        EXPECT_TRUE(vec3Near(MinimalRotation(from, to).apply(from), to, 1e-5f)) << from << to;
    }
}

} // namespace
} // namespace velloran
