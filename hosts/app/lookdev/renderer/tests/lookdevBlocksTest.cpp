/*
 * Checks the numbers the renderer writes into its shader blocks, comparing them with values worked
 * out by hand or by the shared helpers. Most tests set up a renderer, call one writing function
 * and read the block back; none of them draws a frame. Environment variables that steer the output
 * are set through scoped objects, so one case does not leak into the next. The later tests cover
 * jitter, small maths helpers, frame timing and light views.
 */
#include "app/lookdev/renderer/lookdevBlocks.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/render/OrbitCamera.h"
#include "app/render/tests/renderFixtures.h"
#include "strands/HairColor.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace velloran::app {
namespace {

using lookdev::Vec4;

// The tolerance is absolute, 1e-6 for each component, which suits the small values in these
// blocks. The trace names the member, because a failure inside this helper would otherwise point
// only here.
void expectVec4(const Vec4& actual, const Vec4& expected, const char* what) {
    SCOPED_TRACE(what);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << "component " << k;
}

Vec4 withW(const Vec3f& v, float w) { return {v.x, v.y, v.z, w}; }

float length3(const Vec4& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Eight environment lights along different directions, intensities 8, 7, ... 1.
std::vector<Light> eightEnvironmentLights() {
    std::vector<Light> lights;
    for (int i = 0; i < 8; ++i) {
        // The three colour channels differ, so a swapped channel would show. The intensities add
        // up to 36 and the first four to 26, the sums behind the energy check below.
        Light light = makeLight("environment", 45.0f * float(i), 10.0f + 5.0f * float(i),
                                {1.0f, 0.5f, 0.25f}, float(8 - i), false);
        lights.push_back(light);
    }
    return lights;
}

// Uses a default camera, so it suits only checks that do not depend on the view.
lookdev::Frame frameOf(const LookdevRenderer& renderer, int sample, bool refine) {
    lookdev::Frame frame;
    renderer.writeFrameShading(frame, OrbitCamera{}, sample, refine);
    return frame;
}

TEST(LookdevBlocks, TheGroomMaterialAndStudioLightingFillTheShadingMembers) {
    const ScopedEnvironment stochastic("VELLORAN_APP_STOCHASTIC", nullptr);
    LookdevRenderer renderer;
    OrbitCamera camera;
    camera.target = {1, 2, 3};
    lookdev::Frame frame;
    // Bytes of 0xff make each float a NaN, which equals nothing. A member that writeFrameShading
    // forgot would therefore fail its check and not pass by holding zero.
    std::memset(&frame, 0xff, sizeof(frame));
    renderer.writeFrameShading(frame, camera, 0, true);

    const HairMaterial groom = hairMaterialPreset("groom");
    expectVec4(frame.eye, withW(camera.eye(), 0.0f), "eye");
    expectVec4(frame.mat0, {0.35f, 0.2f, 0.0f, 0.0f}, "mat0");
    EXPECT_FLOAT_EQ(frame.dye[3], longitudinalRoughness(0.2f));
    EXPECT_FLOAT_EQ(frame.mat1[0], azimuthalRoughnessScale(groom.azimuthalRoughness));
    EXPECT_FLOAT_EQ(frame.mat1[1], groom.ior);
    // Three degrees in radians, about 0.05236.
    EXPECT_NEAR(frame.mat1[2], 3.0f * 3.14159265f / 180.0f, 1e-6f);
    // The flags are packed into one float. The value stays below 7 at sample 0, and 7 or more is
    // what a later test reads as the stochastic flag.
    EXPECT_FLOAT_EQ(frame.specTRT[3], 6.0f) << "a shadowing light and ambient occlusion";
    EXPECT_FLOAT_EQ(frame.specTT[3], 1.0f);
    EXPECT_FLOAT_EQ(frame.env[0], 0.4f);
    expectVec4(frame.wet, hairLobeWeights(groom.roughness), "wet");
    EXPECT_FLOAT_EQ(frame.rgbLook[0], groom.azimuthalRoughness);
    // The frame's own members are zeroed.
    for (const auto& m : frame.domViewProj)
        for (float v : m)
            EXPECT_EQ(v, 0.0f);
    expectVec4(frame.voxelParams, {0, 0, 0, 0}, "voxelParams");
    expectVec4(frame.tune, {0, 0, 0, 0}, "tune");
}

// Disabled lights are skipped before the slots are filled, so no gap is left: with b off, c moves
// into slot 1 and slot 2 is zero. With all four on, d has no slot. Each light has its own
// direction and colour, so the checks can tell which one landed where.
TEST(LookdevBlocks, OnlyTheFirstThreeEnabledLightsReachTheBlock) {
    const Light a = makeLight("a", 0.0f, 30.0f, {1, 0, 0}, 2.0f, true);
    Light b = makeLight("b", 90.0f, 30.0f, {0, 1, 0}, 3.0f, true);
    const Light c = makeLight("c", 180.0f, 30.0f, {0, 0, 1}, 4.0f, false);
    const Light d = makeLight("d", 270.0f, 30.0f, {1, 1, 1}, 5.0f, true);
    // The fourth component of a direction tells whether the light casts shadows; the fourth of a
    // colour is 1 for a used slot and 0 for an empty one.
    const auto lightDir = [](const Light& l) {
        return withW(l.direction, l.shadows ? 1.0f : 0.0f);
    };
    const auto lightColor = [](const Light& l) { return withW(l.intensity * l.color, 1.0f); };

    LookdevRenderer renderer;
    LightingSetup lighting = renderer.lighting();
    b.enabled = false;
    lighting.lights = {a, b, c};
    renderer.setLighting(lighting);
    lookdev::Frame frame = frameOf(renderer, 0, false);
    expectVec4(frame.lightDir[0], lightDir(a), "first");
    expectVec4(frame.lightDir[1], lightDir(c), "third in the second slot");
    expectVec4(frame.lightColor[1], lightColor(c), "its colour");
    expectVec4(frame.lightDir[2], {0, 0, 0, 0}, "no third");
    expectVec4(frame.lightColor[2], {0, 0, 0, 0}, "no third colour");

    b.enabled = true;
    lighting.lights = {a, b, c, d};
    renderer.setLighting(lighting);
    frame = frameOf(renderer, 0, false);
    expectVec4(frame.lightDir[1], lightDir(b), "second");
    expectVec4(frame.lightDir[2], lightDir(c), "third");
    expectVec4(frame.lightColor[2], lightColor(c), "third colour");
}

// The rows separate two effects. A refining frame after sample 0 writes all eight lights and
// jitters them, an interactive frame writes four without jitter whatever its sample, and the
// variable forces jitter without raising the count. Being set is enough for that, even to an empty
// text.
TEST(LookdevBlocks, EnvironmentLightsAreScaledToTheTotalAndJitteredWhenStochastic) {
    const struct {
        const char* what;
        bool refine;
        int sample;
        const char* stochastic;
        size_t written;
        bool jittered;
    } cases[] = {
        {"refine, sample 0", true, 0, nullptr, 4, false},
        {"refine, sample 1", true, 1, nullptr, 8, true},
        {"interactive, sample 3", false, 3, nullptr, 4, false},
        {"VELLORAN_APP_STOCHASTIC set empty, sample 0", true, 0, "", 4, true},
    };
    const std::vector<Light> lights = eightEnvironmentLights();
    float total = 0.0f;
    for (const Light& light : lights)
        total += light.intensity;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnvironment stochastic("VELLORAN_APP_STOCHASTIC", c.stochastic);
        LookdevRenderer renderer;
        LightingSetup lighting = renderer.lighting();
        lighting.environmentRotation = 90.0f;
        renderer.setLighting(lighting);
        // Planted after setLighting, so these lights replace whatever the renderer holds when the
        // frame is written.
        LookdevRendererTestAccess(renderer).environmentLights() = lights;
        const lookdev::Frame frame = frameOf(renderer, c.sample, c.refine);
        EXPECT_EQ(frame.specTRT[3] >= 7.0f, c.jittered) << "the stochastic flag";

        float first = 0.0f;
        for (size_t i = 0; i < c.written; ++i)
            first += lights[i].intensity;
        for (size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "light " << i);
            if (i >= c.written) {
                expectVec4(frame.envDir[i], {0, 0, 0, 0}, "not written");
                expectVec4(frame.envColor[i], {0, 0, 0, 0}, "no colour");
                continue;
            }
            // Leaving lights out must not darken the scene, so those written are scaled up to the
            // full total. With four, the factor is 36 / 26, and the light of intensity 8 is
            // written as about 11.08 times its colour; with all eight the factor is 1.
            expectVec4(frame.envColor[i],
                       withW(total / first * lights[i].intensity * lights[i].color, 0.0f),
                       "energy");
            const Vec3f turned = rotateAboutVertical(lights[i].direction, 90.0f);
            const Vec4& d = frame.envDir[i];
            EXPECT_FLOAT_EQ(d[3], 1.0f);
            EXPECT_NEAR(length3(d), 1.0f, 1e-5f);
            const float cosine = d[0] * turned.x + d[1] * turned.y + d[2] * turned.z;
            if (c.jittered) {
                // The upper limit proves that the light moved at all, the lower one that it stayed
                // near its direction.
                EXPECT_LT(cosine, 0.999999f) << "moved";
                // Each of the two tilts is at most 0.35 radians. Both at full size give
                // atan(sqrt(2) * tan(0.35)), about 0.477, just inside the 0.5 allowed here.
                EXPECT_GT(cosine, std::cos(0.5f)) << "by at most the cone";
            } else {
                expectVec4(d, withW(turned, 1.0f), "the turned direction");
            }
        }
    }
}

// Repeats the jitter calculation step by step for one light, so a change of seed, bit selection or
// cone size in the renderer fails here. Images gathered over several samples depend on this
// sequence being repeatable.
TEST(LookdevBlocks, TheJitterFollowsTheSampleHash) {
    const ScopedEnvironment stochastic("VELLORAN_APP_STOCHASTIC", nullptr);
    LookdevRenderer renderer;
    LightingSetup lighting = renderer.lighting();
    lighting.environmentRotation = 0.0f;
    renderer.setLighting(lighting);
    Light up;
    up.direction = {0.0f, 0.6f, 0.8f};
    LookdevRendererTestAccess(renderer).environmentLights() = {up};
    const lookdev::Frame frame = frameOf(renderer, 5, true);

    // Light 0 of sample 5, tilted by the two hashed angles.
    const uint64_t h1 = hashMix(5 * 8 + 0);
    const uint64_t h2 = hashMix(h1 ^ 0x55);
    // Keeps the upper 24 bits of the hash and divides by 2 to the power of 24, which gives a
    // number from 0 up to but not including 1.
    const double u1 = double(h1 >> 40) / 16777216.0;
    const double u2 = double(h2 >> 40) / 16777216.0;
    // For d = (0, 0.6, 0.8) the cross product is (-0.8, 0, 0), which normalises to this.
    const double t1[3] = {-1, 0, 0}; // d x (0, 1, 0), normalised
    // The cross product of t1 and d, so the three vectors are perpendicular to each other and have
    // unit length.
    const double t2[3] = {0, 0.8, -0.6};
    // Shifts the number to -0.5 to 0.5 and scales it to an angle of -0.35 to 0.35 radians; the
    // tangent turns the angle into an offset at distance 1 along d.
    const double a = std::tan((u1 - 0.5) * 0.7);
    const double b = std::tan((u2 - 0.5) * 0.7);
    double d[3] = {0 + a * t1[0] + b * t2[0], 0.6 + a * t1[1] + b * t2[1],
                   0.8 + a * t1[2] + b * t2[2]};
    // The offsets lengthen the vector, so it is brought back to unit length before the comparison.
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(frame.envDir[0][k], d[k] / n, 1e-5) << "component " << k;
}

// A field counts only if all of it is a number: "1.5x" gives 0 and not 1.5. An empty or bad field
// still takes up its place, so the fields after it do not move, and a seventeenth is dropped. The
// debug view follows the same rule, so "7x" gives 0.
TEST(LookdevBlocks, TuningAndTheDebugViewAreReadWhole) {
    const struct {
        const char* tune;
        std::array<float, 16> values;
    } tunings[] = {
        {"0.5,,2", {0.5f, 0.0f, 2.0f}},
        {"x", {}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"1.5x,3", {0.0f, 3.0f}},
        {nullptr, {}},
    };
    LookdevRenderer renderer;
    // One renderer serves all rows, so the variable must be read again for each frame; a value
    // kept from the first row would fail the second.
    for (const auto& c : tunings) {
        SCOPED_TRACE(c.tune ? c.tune : "unset");
        const ScopedEnvironment tune("VELLORAN_APP_TUNE", c.tune);
        const lookdev::Frame frame = frameOf(renderer, 0, false);
        const Vec4* tuneBlocks[] = {&frame.tune, &frame.tune2, &frame.tune3, &frame.tune4};
        for (size_t j = 0; j < 16; ++j) {
            // Value j sits in block j / 4 at component j % 4: the seventh, j = 6, is tune2[2].
            const float value = (*tuneBlocks[j / 4])[j % 4];
            EXPECT_EQ(value, c.values[j]) << "value " << j + 1;
        }
    }
    const struct {
        const char* view;
        float number;
    } views[] = {{"7", 7.0f}, {"seven", 0.0f}, {"7x", 0.0f}, {nullptr, 0.0f}};
    for (const auto& c : views) {
        SCOPED_TRACE(c.view ? c.view : "unset");
        const ScopedEnvironment debug("VELLORAN_APP_DEBUG_VIEW", c.view);
        expectVec4(frameOf(renderer, 0, false).debug, {c.number, 0, 0, 0}, "debug");
    }
}

// The inputs lie outside the permitted ranges on purpose. Roughness 0 is raised to 0.02,
// roughness2 of 3 and lobe2Weight of 2 are cut to 1, and the negative sssStrength and alphaCutoff
// become 0.
TEST(LookdevBlocks, TheMaterialBlockClampsWhatTheShadersCannotTake) {
    Surface surface;
    surface.eyeCenter = {1, 2, 3};
    surface.eyeRadius = 0.7f;
    SurfaceMaterial& m = surface.material;
    m.kind = 2;
    m.roughness = 0.0f;
    m.roughness2 = 3.0f;
    m.lobe2Weight = 2.0f;
    m.sssStrength = -1.0f;
    m.alphaCutoff = -0.5f;
    m.detailScale = 4.0f;
    m.sssMode = 0;
    lookdev::Material block;
    // As in the frame test, the block starts as NaNs, so a member left unwritten cannot pass.
    std::memset(&block, 0xff, sizeof(block));
    writeMaterialBlock(block, surface);
    expectVec4(block.base, withW(m.baseColor, 0.02f), "base");
    expectVec4(block.flags, {2.0f, 0.0f, 4.0f, m.detailStrength}, "flags");
    expectVec4(block.skin, {m.sssRadius, 1.0f, 1.0f, m.cavity}, "skin");
    expectVec4(block.skin2, {m.transmission, 0.0f, m.specularMapGain, 0.0f}, "skin2");
    expectVec4(block.eyeCenter, {1, 2, 3, 0.7f}, "eyeCenter");
    expectVec4(block.eyeUp, withW(surface.eyeUp, m.pupilRadius), "eyeUp");
    const Vec3f& p = m.sssMeanFreePath;
    expectVec4(block.skin3, {0.0f, p.x, p.y, p.z}, "skin3 pre-integrated");
    expectVec4(block.cutout, {0, 0, 0, 0}, "cutout");

    // Only the first component of skin3 follows the mode; the mean free path is written in both.
    m.sssMode = 1;
    writeMaterialBlock(block, surface);
    expectVec4(block.skin3, {1.0f, p.x, p.y, p.z}, "skin3 in screen mode");
}

// The offset is a Halton value in base 2 for x and base 3 for y, less one half, times 2 / size: at
// most half a pixel either way, as the screen spans 2 units. Sample 0, an empty size and quality 0
// give the identity.
TEST(LookdevBlocks, JitterShiftsByHaltonOffsetsOfTheScreenTargets) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    const QSize size(64, 30);
    EXPECT_TRUE(renderer.jitter(size).isIdentity()) << "sample 0";
    state.sampleIndex() = 1;
    QMatrix4x4 shift = renderer.jitter(size);
    EXPECT_NEAR(shift(0, 3), 0.0f, 1e-7f);
    // At sample 1 the base 3 value is 1/3, so the shift is (1/3 - 1/2) * 2 / 30 = -1/90. The base
    // 2 value is 1/2, which leaves x unmoved.
    EXPECT_NEAR(shift(1, 3), -1.0f / (3.0f * 30.0f), 1e-7f);
    EXPECT_TRUE(renderer.jitter(QSize()).isIdentity()) << "an empty size";

    // Until now the size of the targets was invalid and the argument was used. Once the targets
    // have a size, it wins over the argument.
    state.resources().size = QSize(200, 100);
    shift = renderer.jitter(size);
    EXPECT_NEAR(shift(1, 3), -1.0f / 300.0f, 1e-7f) << "the screen targets' height";
    state.sampleIndex() = 2;
    shift = renderer.jitter(size);
    // At sample 2 the values are 1/4 and 2/3, so x moves by -0.0025 and y by about 0.0033.
    EXPECT_NEAR(shift(0, 3), (0.25f - 0.5f) * 2.0f / 200.0f, 1e-7f);
    EXPECT_NEAR(shift(1, 3), (2.0f / 3.0f - 0.5f) * 2.0f / 100.0f, 1e-7f);

    LightingSetup interactive = renderer.lighting();
    interactive.quality = 0;
    renderer.setLighting(interactive);
    // setLighting restarted the accumulation; without setting the index again, sample 0 would
    // explain the identity and quality 0 would go untested.
    state.sampleIndex() = 2;
    EXPECT_TRUE(renderer.jitter(size).isIdentity()) << "interactive quality";
}

TEST(LookdevBlocks, HaltonLuminanceAndNormalising) {
    EXPECT_FLOAT_EQ(haltonValue(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(haltonValue(2, 2), 0.25f);
    EXPECT_FLOAT_EQ(haltonValue(3, 2), 0.75f);
    // A Halton value mirrors the digits of the index behind the point: 3 is 11 in base 2 and gives
    // 1/2 + 1/4, while 4 is 11 in base 3 and gives 1/3 + 1/9.
    EXPECT_FLOAT_EQ(haltonValue(1, 3), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(haltonValue(4, 3), 1.0f / 3.0f + 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(haltonValue(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(luminance709({1, 1, 1}), 1.0f);
    EXPECT_FLOAT_EQ(luminance709({0, 1, 0}), 0.7152f);

    const struct {
        Vec3f v;
        Vec3f expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0.000005f, 0, 0}, {0, 0, 0}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{1.000004f, 0, 0}, {1.000004f, 0, 0}}, // near enough to unit: kept as it is
    };
    for (const auto& c : cases) {
        const Vec3f n = normalizedOrZero(c.v);
        // Compared exactly, since the cases depend on it: a vector as short as 0.000005 must
        // become a true zero, and one almost of unit length must come back unchanged.
        EXPECT_EQ(n, c.expected) << c.v.x << ", " << c.v.y << ", " << c.v.z;
    }
}

// Two separate effects of one timing call: a slow reduced frame lowers the scale and leaves the
// average alone, while a full frame feeds the average and leaves the scale alone.
TEST(LookdevBlocks, ReducedFramesLowerTheScaleAndFullFramesFeedTheAverage) {
    const struct {
        float start;
        std::vector<float> scales;
    } cases[] = {
        {0.9f, {0.7f, 0.55f, 0.4f, 0.3f, 0.25f, 0.25f}},
        {1.0f, {0.8f, 0.6f, 0.45f, 0.35f, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        LookdevRenderer renderer;
        LookdevRendererTestAccess state(renderer);
        state.adaptiveScale() = c.start;
        state.averageFrameMs() = 10.0;
        state.reducedFrame() = true;
        for (float expected : c.scales) {
            // At 30 ms each step fits 0.8 times the scale, rounded down to a multiple of 0.05 and
            // never below 0.25. From 0.9 comes 0.72, so 0.7; from 0.3 comes 0.24, so the floor of
            // 0.25 holds.
            renderer.updateFrameTiming(30.0);
            EXPECT_FLOAT_EQ(state.adaptiveScale(), expected);
        }
        EXPECT_EQ(state.averageFrameMs(), 10.0) << "reduced frames leave the average";
    }

    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    state.adaptiveScale() = 0.9f;
    state.reducedFrame() = true;
    // Marks the limit: 24 ms is still fast enough, so the scale stays.
    renderer.updateFrameTiming(24.0);
    EXPECT_FLOAT_EQ(state.adaptiveScale(), 0.9f) << "a reduced frame of 24 ms";
    state.reducedFrame() = false;
    renderer.updateFrameTiming(20.0);
    // With no average yet, the first time is taken whole; blending it with 0 would give far too
    // small a value.
    EXPECT_DOUBLE_EQ(state.averageFrameMs(), 20.0) << "the first full frame";
    renderer.updateFrameTiming(40.0);
    // An old share of 0.7 and a new one of 0.3 give 14 + 12 = 26 ms.
    EXPECT_DOUBLE_EQ(state.averageFrameMs(), 0.7 * 20.0 + 0.3 * 40.0);
    EXPECT_FLOAT_EQ(state.adaptiveScale(), 0.9f) << "full frames never change the scale";
    // A frame marked to be skipped must not count: 400 ms would pull the average from 26 up to
    // 138.2.
    state.skipTiming() = true;
    renderer.updateFrameTiming(400.0);
    EXPECT_DOUBLE_EQ(state.averageFrameMs(), 26.0) << "a skipped frame";
}

// A direction that cannot be normalised, zero or with a NaN in it, is replaced by (0, 1, 0), so
// the matrices stay finite. A usable one is brought to unit length first: (0, 0, 2) becomes (0, 0,
// 1).
TEST(LookdevBlocks, LightViewsFrameTheBoundsAndLookDownWithoutADirection) {
    LookdevRenderer renderer;
    const struct {
        const char* what;
        Vec3f direction;
        Vec3f expected;
    } cases[] = {
        {"along z", {0, 0, 2}, {0, 0, 1}},
        {"zero", {0, 0, 0}, {0, 1, 0}},
        {"not finite", {NAN, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lookdev::ViewBlock view;
        // The default bounds are not valid, so the view falls back to a box of half-size 1 around
        // the origin. That is why the pixel check expects a width of 2 over 1024 texels.
        renderer.writeLightView(view, c.direction, 3, 1024, SceneBounds{}, nullptr);
        expectVec4(view.view, withW(c.expected, 1.0f), "view");
        // The eye at distance 2 from the origin, the box's half-size 1.
        expectVec4(view.axis, withW(-c.expected, -2.0f + 1.0f), "axis");
        expectVec4(view.pixel, {2.0f / 1024.0f, 1.0f, 1.0f, 3.0f}, "pixel");
        expectVec4(view.dom, {0.02f, 2.0f, 64.0f, 0.0f}, "dom");
        // The constructor reads its sixteen floats row by row, while the block stores them column
        // by column, so the matrix has to be transposed before use.
        QMatrix4x4 m(view.viewProj.data());
        m = m.transposed(); // constData order is column-major
        // The eye is 2 away and the box reaches 1 to each side, so near is 1 and far is 3; the
        // centre at 2 maps to depth 0.
        const QVector3D centre = m.map(QVector3D(0, 0, 0));
        EXPECT_NEAR(centre.z(), 0.0f, 1e-5f) << "the centre half-way between near and far";
        const QVector3D onAxis = m.map(QVector3D(c.expected.x, c.expected.y, c.expected.z));
        EXPECT_NEAR(onAxis.z(), -1.0f, 1e-5f) << "the near plane at the box's face";
        QMatrix4x4 inverse(view.invViewProj.data());
        inverse = inverse.transposed();
        // Multiplying the two shows that the stored inverse belongs to the stored matrix; each
        // entry is compared with the identity.
        const QMatrix4x4 product = inverse * m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(product(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << i << ", " << j;
    }
}

} // namespace
} // namespace velloran::app
