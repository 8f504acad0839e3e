/*
 * Checks quaternion construction, products, normalisation and interpolation. Rotations are mostly
 * compared by what they do to vectors, because q and -q turn space the same way and their
 * components differ in sign.
 */
#include "simulation/Quat.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using simtest::expectNear;

// A right-handed frame turned by `angle` about the unit axis.
struct Axes {
    Vec3f x, y, z;
};

Axes turnedAxes(const Vec3f& axis, float angle) {
    // A quaternion holds half the angle. The axis needs length 1, or q would not be a unit
    // quaternion.
    const Quat q{std::cos(angle / 2), axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2),
                 axis.z * std::sin(angle / 2)};
    return {rotate(q, {1, 0, 0}), rotate(q, {0, 1, 0}), rotate(q, {0, 0, 1})};
}

TEST(Quat, FromAxesRoundTripsOnEveryBranch) {
    const float pi = 3.14159265f;
    // Trace positive; then the largest diagonal entry x, y and z in turn (half turns).
    const std::vector<std::pair<Vec3f, float>> turns{
        {{0, 1, 0}, 0.3f},
        {normalized(Vec3f{1, 2, 3}), 1.0f},
        {{1, 0, 0}, pi},
        {{0, 1, 0}, pi},
        {{0, 0, 1}, pi},
        {normalized(Vec3f{1, 0.1f, 0}), 3.0f},
        {normalized(Vec3f{0, 1, 0.1f}), 3.0f},
        {normalized(Vec3f{0.1f, 0, 1}), 3.0f},
    };
    for (const auto& [axis, angle] : turns) {
        SCOPED_TRACE(angle);
        const Axes a = turnedAxes(axis, angle);
        const Quat q = quatFromAxes(a.x, a.y, a.z);
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-6f);
        expectNear(rotate(q, {1, 0, 0}), a.x, 1e-6f);
        expectNear(rotate(q, {0, 1, 0}), a.y, 1e-6f);
        expectNear(rotate(q, {0, 0, 1}), a.z, 1e-6f);
    }
}

TEST(Quat, ProductConjugateAndNormalisation) {
    const Quat a = normalized(Quat{1, 2, 3, 4});
    const Quat identity = a * conj(a);
    EXPECT_NEAR(identity.w, 1.0f, 1e-6f);
    EXPECT_NEAR(identity.x, 0.0f, 1e-6f);
    // b first, then a.
    const Quat quarterY{std::sqrt(0.5f), 0, std::sqrt(0.5f), 0};
    // The order matters here: Y first takes x to -z, and X then takes that to y. The other way
    // round, X leaves x alone and the result is -z.
    const Quat quarterX{std::sqrt(0.5f), std::sqrt(0.5f), 0, 0};
    expectNear(rotate(quarterX * quarterY, {1, 0, 0}),
               rotate(quarterX, rotate(quarterY, {1, 0, 0})), 1e-6f);
    // A length of 0 cannot be divided by, so the identity comes back.
    EXPECT_EQ(normalized(Quat{0, 0, 0, 0}), Quat{});
}

TEST(Quat, SlerpTakesTheShorterArc) {
    const Quat a{};
    const Quat b{std::cos(0.5f), 0, std::sin(0.5f), 0};
    // The same rotation as b with the opposite sign; slerp has to flip it, or it would take the
    // long way round.
    const Quat negated{-b.w, -b.x, -b.y, -b.z};
    for (const Quat& end : {b, negated}) {
        const Quat half = slerp(a, end, 0.5f);
        EXPECT_NEAR(half.w, std::cos(0.25f), 1e-6f);
        EXPECT_NEAR(half.y, std::sin(0.25f), 1e-6f);
    }
    // For nearly equal ends the sine in the slerp formula's divisor comes close to 0, so accuracy
    // is checked here separately.
    const Quat close{std::cos(0.001f), 0, std::sin(0.001f), 0};
    EXPECT_NEAR(slerp(a, close, 0.5f).y, std::sin(0.0005f), 1e-6f);
}

} // namespace
} // namespace velloran
