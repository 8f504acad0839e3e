/*
 * Checks how buildPointParams turns the settings and optional per-point maps into the factors the
 * solver uses at each point. The settings first become step constants, which go into the build
 * together with a root profile and precomputed root factors. A map of the right length replaces
 * the setting, and its values are clamped.
 */
#include "simulation/PointParams.h"

#include "simulation/SimMaps.h"
#include "simulation/SimSettings.h"
#include "simulation/StepConstants.h"
#include "simulation/solverFormulas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// simMappableParameters order.
enum Mapped { stretch, bend, twist, damping, drag, rootStiffness, mass, strength };

struct BuiltParams {
    PointParams params;
    StepConstants step;
};

// Three points with root profile 1, 0.5, 0 and made-up precomputed profile factors.
BuiltParams build(const SimSettings& settings, const SimMaps* maps) {
    BuiltParams b;
    // Has to come before buildPointParams, which reads the step constants.
    b.step = makeStepConstants(settings, 24.0, 1.0f, false, nullptr);
    buildPointParams(settings, maps, b.step, {1.0f, 0.5f, 0.0f}, {0.9f, 0.8f, 0.7f}, b.params);
    return b;
}

TEST(PointParams, TakesMapValuesClampedAndTheSettingsElsewhere) {
    SimSettings settings;
    settings.rootStiffness = 1.0f;
    SimMaps maps;
    maps.values[damping] = {-1.0f, 0.5f, 2.0f};
    maps.values[stretch] = {2.0f, 0.0f, 0.5f};
    maps.values[bend] = {0.0f, 1.0f, -3.0f};
    maps.values[strength] = {0.0f, 0.5f, 4.0f};
    maps.values[mass] = {0.0f, -1.0f, 2.0f};
    // One value short: the setting applies.
    maps.values[drag] = {9.0f, 9.0f};
    const BuiltParams b = build(settings, &maps);
    const PointParams& p = b.params;
    const float dt = b.step.dt;
    // -1 is clamped to 0, and exp(0) = 1 means no damping.
    EXPECT_EQ(p.dampingFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(p.dampingFactor[1], std::exp(-20.0f * 0.5f * dt));
    // 2 is clamped to 1, full stiffness with compliance 0. A stretch of 0 still has a finite
    // compliance, unlike bend below, where 0 gives the marker -1.
    EXPECT_EQ(p.stretchFactor[0], 1.0f);
    EXPECT_EQ(p.stretchCompliance[0], 0.0f);
    EXPECT_EQ(p.stretchFactor[1], 0.0f);
    EXPECT_FLOAT_EQ(p.stretchCompliance[1], 0.6666667f);
    EXPECT_EQ(p.bend, (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(p.bendCompliance, (std::vector<float>{-1.0f, 0.0f, -1.0f}));
    EXPECT_FLOAT_EQ(p.twistCompliance[0], stiffnessCompliance(0.5f));
    EXPECT_EQ(p.strength, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // With strength 0 the point's active inverse mass is 0, as for a body that cannot be moved,
    // while its plain inverse mass stays.
    EXPECT_EQ(p.activeInverseMass[0], 0.0f);
    // Masses of 0 and -1 are raised to 0.001, so nothing divides by zero and the inverse is 1000.
    EXPECT_FLOAT_EQ(p.inverseMass[0], 1000.0f);
    EXPECT_FLOAT_EQ(p.activeInverseMass[1], 1000.0f);
    EXPECT_FLOAT_EQ(p.inverseMass[1], 1000.0f);
    EXPECT_EQ(p.inverseMass[2], 0.5f);
    // The short drag map is ignored even for the points it covers; 0.05 is the setting. Mass
    // divides the exponent, so drag slows the light point more than the heavy one.
    EXPECT_FLOAT_EQ(p.dragFactor[0], std::exp(-10.0f * 0.05f * dt / 0.001f));
    EXPECT_FLOAT_EQ(p.dragFactor[2], std::exp(-10.0f * 0.05f * dt / 2.0f));
    // Root stiffness exactly 1 keeps the precomputed factors.
    EXPECT_EQ(p.rootFactor, (std::vector<float>{0.9f, 0.8f, 0.7f}));
    EXPECT_TRUE(p.partialStrength);
}

TEST(PointParams, RootStiffnessOtherThanOneConvertsPerPass) {
    struct Case {
        float rootStiffness;
        std::vector<float> expected;
    };
    SimSettings settings;
    // One pass lasts 1/576 of a second; stepFactor converts a factor meant for a whole frame,
    // `ref`, to it.
    const float pass = 1.0f / (4.0f * 24.0f * 6.0f);
    const float ref = 1.0f / 24.0f;
    // The product of stiffness and profile is clamped, not the stiffness: 2 * 0.5 = 1 at the
    // second point, where clamping 2 first would leave 0.5.
    const std::vector<Case> cases{
        {0.0f, {0.0f, 0.0f, 0.0f}},
        {-2.0f, {0.0f, 0.0f, 0.0f}},
        {0.5f, {stepFactor(0.5f, pass, ref), stepFactor(0.25f, pass, ref), 0.0f}},
        {2.0f, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootStiffness);
        settings.rootStiffness = c.rootStiffness;
        const BuiltParams b = build(settings, nullptr);
        EXPECT_EQ(b.params.rootFactor, c.expected);
        EXPECT_FALSE(b.params.partialStrength);
    }
}

TEST(PointParams, ClearEmptiesEveryArray) {
    BuiltParams b = build(SimSettings{}, nullptr);
    EXPECT_EQ(b.params.inverseMass.size(), 3u);
    b.params.clear();
    EXPECT_TRUE(b.params.inverseMass.empty());
    EXPECT_TRUE(b.params.rootFactor.empty());
    EXPECT_FALSE(b.params.partialStrength);
}

} // namespace
} // namespace velloran
