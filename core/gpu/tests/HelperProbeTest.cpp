/*
 * Runs single shader helpers through a probe kernel and compares their results with the CPU's,
 * mostly bit for bit. The fixture puts the probe in place of the kernel sources and then creates
 * the engine; run() packs the values into items of four floats and returns four floats an item.
 * The result under test starts at 4 * i, and for division and root the shader's plain operator
 * result follows it at 4 * i + 1.
 */
#include "GLTestSupport.h"

#include "floatBits.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

using test::GLTest;

// These numbers select the helper inside the probe, so they must agree with the numbers its shader
// source tests for.
enum Helper : uint32_t { divide = 0, root = 1, ramp = 2, clamp = 3, lattice = 4 };

class HelperProbe : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on without a working GL setup.
        if (HasFatalFailure())
            return;
        // The sources are replaced before the engine is created and asked for kernel 0, so that
        // the probe is what gets built.
        detail::replaceGLKernelSources(test::probeSources(1));
        engine = createGLLookEngine();
        ASSERT_TRUE(engine->kernelReady(0, true));
    }
    void TearDown() override {
        // The engine goes first, while the GL state set up by the base fixture still stands.
        engine.reset();
        GLTest::TearDown();
    }
    // One item per value (x, y in the first two floats).
    std::vector<float> run(uint32_t which, const std::vector<std::array<float, 2>>& values,
                           const test::LookBlock& block = {},
                           const std::vector<float>& ramps = {}) {
        std::vector<float> items;
        // The last two floats of an item are padding. Helpers that need three coordinates call
        // runProbe directly with their own items.
        for (const auto& v : values)
            items.insert(items.end(), {v[0], v[1], 0.0f, 0.0f});
        return runProbe(*engine, which, items, block, ramps);
    }
    std::unique_ptr<LookEngine> engine;
};

using test::floatBits;

TEST_F(HelperProbe, DivExactIsTheCorrectlyRoundedQuotient) {
    const std::vector<std::array<float, 2>> pairs = {{1, 3},          {2, 3},
                                                     {1, 7},          {10, 3},
                                                     {1e-3f, 7},      {123.456f, 0.789f},
                                                     {-5, 3},         {1, -3},
                                                     {7, 1e10f},      {3.14159274f, 2.71828175f},
                                                     {1e25f, 3e-4f},  {0.1f, 0.3f},
                                                     {16777215, 3},   {-0.7f, -0.9f},
                                                     {5e-20f, 3e-10f}};
    // The reference is the CPU's float division, which IEEE 754 rounds to nearest. GLSL allows a /
    // b an error of 2.5 ULP, so the plain operator would not be sure to pass.
    const std::vector<float> out = run(divide, pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(floatBits(out[4 * i]), floatBits(pairs[i][0] / pairs[i][1]))
            << pairs[i][0] << " / " << pairs[i][1];
}

TEST_F(HelperProbe, DivExactByZeroIsThePlainQuotient) {
    const std::vector<float> out = run(divide, {{1, 0}, {-2, 0}, {0, 0}});
    EXPECT_EQ(out[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(out[4], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(out[8]));
    // The NaN of 0 / 0 is left out of this loop, because its bits may differ between two NaNs that
    // are equally right.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(floatBits(out[4 * i]), floatBits(out[4 * i + 1]));
}

TEST_F(HelperProbe, SqrtExactIsTheCorrectlyRoundedRoot) {
    // The values run from 1e-20 to 7e28, all above the limit below which the helper hands back the
    // plain root.
    const std::vector<float> values = {2, 3, 10, 0.5f, 1e20f, 12345.678f, 1e-20f, 0.3f, 7e28f};
    std::vector<std::array<float, 2>> items;
    for (const float v : values)
        items.push_back({v, 0});
    const std::vector<float> out = run(root, items);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(floatBits(out[4 * i]), floatBits(std::sqrt(values[i]))) << values[i];

    // Below 1e-30 the plain root is returned as it is.
    const std::vector<float> tiny = run(root, {{1e-32f, 0}, {0, 0}, {1e-38f, 0}});
    // The plain root need not be correctly rounded, so the two outputs of the probe are compared
    // with each other and not with std::sqrt.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(floatBits(tiny[4 * i]), floatBits(tiny[4 * i + 1])) << i;
}

TEST_F(HelperProbe, RampsEvaluateTheirKeys) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Keys from word 1 on: (position, value, slope) triples.
    const std::vector<float> ramps = {0, 0.3f, 0.7f, 0,          // one key at word 1
                                      0, 0,    0,    1,    2, 0, // two keys at word 4
                                      0, 0,    0,    0.5f, 1, 0, 0.5f, 3, 0, 1, 4, 0}; // four at 10
    struct Case {
        uint32_t keys, first, linear;
        float t, expected;
    };
    // No keys give 1 and a single key gives its value, for NaN too. With keys (0, 0) and (1, 2), t
    // = 0.25 gives 0.5, t = 5 holds the last value 2 and NaN gives the first value 0. In the last
    // set two keys share position 0.5: at 0.5 the later one wins with 3, and 0.75 lies halfway
    // from 3 to 4, which is 3.5.
    const Case cases[] = {{0, 1, 1, 0.4f, 1.0f},  {0, 1, 1, nan, 1.0f},   {1, 1, 1, -1.0f, 0.7f},
                          {1, 1, 1, 0.3f, 0.7f},  {1, 1, 0, 0.9f, 0.7f},  {1, 1, 1, nan, 0.7f},
                          {2, 4, 1, 0.25f, 0.5f}, {2, 4, 1, nan, 0.0f},   {2, 4, 1, 5.0f, 2.0f},
                          {4, 10, 1, 0.5f, 3.0f}, {4, 10, 1, 0.0f, 0.0f}, {4, 10, 1, 0.75f, 3.5f}};
    for (const Case& c : cases) {
        test::LookBlock block;
        // Word 28 holds the number of keys, word 29 the index of the first key's position among
        // the ramp floats, and word 30 is 1 for linear and 0 for smooth.
        block.set(28, c.keys);
        block.set(29, c.first);
        block.set(30, c.linear);
        const std::vector<float> out = run(ramp, {{c.t, 0}}, block, ramps);
        EXPECT_EQ(out[0], c.expected) << c.keys << " keys at " << c.t;
    }
}

TEST_F(HelperProbe, SmoothRampsGiveTheCpuRampsBits) {
    // Spans other than 1 and uneven slopes, where another operation order rounds apart.
    Ramp cpu;
    cpu.linear = false;
    cpu.keys = {{0.0f, 0.1f}, {0.137f, 0.9f}, {0.55f, 0.35f}, {1.0f, 1.0f}};
    // One filler float comes first, so that the keys start at index 1 and an ignored start index
    // would show up.
    std::vector<float> ramps = {0};
    for (std::size_t k = 0; k < cpu.keys.size(); ++k) {
        ramps.push_back(cpu.keys[k].position);
        ramps.push_back(cpu.keys[k].value);
        // The slopes are the CPU ramp's own, so the comparison covers the evaluation between keys
        // and not how slopes are derived.
        ramps.push_back(cpu.slope(k));
    }
    test::LookBlock block;
    block.set(28, static_cast<uint32_t>(cpu.keys.size()));
    block.set(29, 1);
    block.set(30, 0);
    std::vector<std::array<float, 2>> items;
    // 41 positions from -0.01 to 0.99 in steps of 0.025. The first lies before the first key,
    // where the ramp must hold its end value.
    for (int i = 0; i <= 40; ++i)
        items.push_back({0.025f * static_cast<float>(i) - 0.01f, 0});
    const std::vector<float> out = run(ramp, items, block, ramps);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(floatBits(out[4 * i]), floatBits(cpu.evaluate(items[i][0])))
            << "at " << items[i][0];
}

TEST_F(HelperProbe, Clamp01TakesNaNToZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 2>> values = {{std::numeric_limits<float>::quiet_NaN(), 0},
                                                      {-1, 0},
                                                      {2, 0},
                                                      {0.25f, 0},
                                                      {inf, 0},
                                                      {-inf, 0}};
    // Since bits are compared, a result of -0 for -1 or for negative infinity would fail.
    const std::vector<float> expected = {0, 0, 1, 0.25f, 1, 0};
    const std::vector<float> out = run(clamp, values);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(floatBits(out[4 * i]), floatBits(expected[i])) << i;
}

TEST_F(HelperProbe, LatticeNoiseVanishesAtLatticePoints) {
    test::LookBlock block;
    block.set(12, 0x12345678u); // octave 0's seed, low word
    block.set(13, 0x9abcdef0u);
    // Four items of (x, y, z, padding): three whole-number points, negative coordinates among
    // them, and one point between the lattice points.
    const std::vector<float> items = {0, 0, 0, 0, 3, -2, 5, 0, -7, 1, -1, 0, 0.5f, 0.25f, 0.75f, 0};
    const std::vector<float> out = runProbe(*engine, lattice, items, block);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out[4 * i + c], 0.0f) << i << " channel " << c;
    }
    // The point off the lattice must give something other than zero, or a helper that returns zero
    // everywhere would pass the loop above.
    EXPECT_NE(std::abs(out[12]) + std::abs(out[13]) + std::abs(out[14]), 0.0f);
    EXPECT_LT(std::abs(out[12]), 2.0f);
}

} // namespace
} // namespace velloran::gpu
