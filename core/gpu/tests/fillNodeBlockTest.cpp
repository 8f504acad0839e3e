/*
 * Checks the words a node's LookBlock carries when its kernel is dispatched: octave seeds, strand
 * and point counts, values and flags, and the field, aux and ramp words. Each test edits a
 * LookPlan, runs it once through a RecordingEngine and looks at the recorded block of the kernel
 * in question. Expected seeds come from the two mixing functions written out here, so the engine's
 * own derivation is compared with a separate copy. The remaining expectations are literal words or
 * the plan's own arrays.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/CollideInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::RecordingEngine;
using test::shared;

// The seed streams as the CPU nodes draw them, written out once more.
uint64_t splitmix64(uint64_t z) {
    // The unsigned 64-bit sums and products wrap around by definition and the stream depends on
    // that, so a wider or signed type would give other seeds.
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t derive(uint64_t x, uint64_t v) {
    return splitmix64(x ^ (v + 0x9e3779b97f4a7c15ull + (x << 6) + (x >> 2)));
}

uint64_t seedOf(const LookBlock& block, std::size_t k) {
    // A seed takes two 32-bit words, low word first: k = 3 reads words 6 and 7, and word 7 becomes
    // the upper half.
    return uint64_t{block.octaveSeeds[2 * k]} | uint64_t{block.octaveSeeds[2 * k + 1]} << 32;
}

// The blocks of the run's first dispatch of each kernel.
struct Recorded {
    RecordingEngine engine;
    Recorded(std::shared_ptr<const StrandSet> strands, const LookPlan& plan) {
        // The strands have to be uploaded before the plan runs on them.
        engine.uploadStrands(std::move(strands), nullptr, nullptr);
        engine.setPointsMode(false);
        engine.run(plan, false, {});
    }
    const LookBlock& of(int kernel) const {
        // at(0) throws when the kernel was not dispatched, so a node dropped from the run fails
        // its test instead of reading a wrong block.
        return engine.blockOf(engine.dispatchesOf(kernel).at(0));
    }
};

TEST(FillNodeBlock, NoiseFlyawayAndWindSeedsFollowTheNodesSeed) {
    LookPlan plan = chainOf({LookKind::Noise, LookKind::Flyaway, LookKind::Wind});
    plan.nodes[0].seed = 12345;
    // This seed fills the upper 32 bits as well, so a derivation that cut seeds to one word would
    // fail here though 12345 would still pass.
    plan.nodes[1].seed = 0xfedcba9876543210ull;
    plan.nodes[2].seed = 77;
    const Recorded run(test::uniformStrands(2, 3), plan);
    for (const int kernel : {kernel::Noise, kernel::Flyaway}) {
        const LookBlock& block = run.of(kernel);
        const uint64_t seed = kernel == kernel::Noise ? 12345 : 0xfedcba9876543210ull;
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(seedOf(block, k), derive(seed, k)) << kernel << " " << k;
    }
    const LookBlock& wind = run.of(kernel::Wind);
    // Wind's first two seeds are draws 0 and 1 of one derived stream, while the next two are draw
    // 0 of two other streams. The last four stay zero.
    const uint64_t a = derive(77, 24663);
    EXPECT_EQ(seedOf(wind, 0), derive(a, 0));
    EXPECT_EQ(seedOf(wind, 1), derive(a, 1));
    EXPECT_EQ(seedOf(wind, 2), derive(derive(77, 1447), 0));
    EXPECT_EQ(seedOf(wind, 3), derive(derive(77, 61927), 0));
    for (std::size_t k = 4; k < 8; ++k)
        EXPECT_EQ(seedOf(wind, k), 0u) << k;
}

TEST(FillNodeBlock, ALimitedNodeCountsTheFirstStrandsOnly) {
    LookPlan plan = chainOf({LookKind::Length, LookKind::Gravity});
    plan.nodes[0].strandLimit = 2;
    plan.nodes[1].strandLimit = 3; // not below the strand count: no limit
    plan.nodes[0].values = {1, 2, 3, 4};
    plan.nodes[0].flags = {5, 6, 7, 8};
    plan.nodes[0].values2 = {9, 10, 11, 12};
    plan.nodes[0].flags2 = {13, 14, 15, 16};
    const Recorded run(test::strandsOf({2, 3, 4}), plan);
    const LookBlock& length = run.of(kernel::Length);
    EXPECT_EQ(length.strandCount, 2u);
    // The first two strands hold 2 + 3 = 5 points; the 4 points of the third must not be counted.
    EXPECT_EQ(length.pointCount, 5u);
    EXPECT_EQ(length.uniformCount, 0u);
    EXPECT_EQ(length.dataBlock, 3u);
    EXPECT_EQ(length.value, plan.nodes[0].values);
    EXPECT_EQ(length.flag, plan.nodes[0].flags);
    EXPECT_EQ(length.value2, plan.nodes[0].values2);
    EXPECT_EQ(length.flag2, plan.nodes[0].flags2);
    const LookBlock& gravity = run.of(kernel::Gravity);
    EXPECT_EQ(gravity.strandCount, 3u);
    // Without a limit all three strands count: 2 + 3 + 4 = 9 points.
    EXPECT_EQ(gravity.pointCount, 9u);
    EXPECT_EQ(gravity.dataBlock, 6u);
}

TEST(FillNodeBlock, FieldAuxAndRampWordsComeFromThePreparation) {
    LookPlan plan = chainOf({LookKind::Collide});
    plan.nodes[0].hasRamp = true;
    plan.nodes[0].ramp = linearRamp(0.0f, 1.0f);
    CollideInputs collide;
    collide.fields = {shared(std::vector<uint32_t>{1, 2, 3}), shared(std::vector<uint32_t>{4})};
    plan.inputs[0].collide = shared(collide);
    plan.mapped = test::constantFields(1, 4);
    plan.mapped.fields[0].slots[0] = test::mappedValues(1, {1, 2, 3});
    // Nine values match the 3 strands of 3 points, while slot 0 holds three.
    plan.mapped.fields[0].slots[1] = test::mappedValues(2, std::vector<float>(9, 1.0f));
    const Recorded run(test::uniformStrands(3, 3), plan);
    const LookBlock& block = run.of(kernel::Collide);
    EXPECT_EQ(block.field, (std::array<uint32_t, 4>{1, 0, 2, 3}));
    EXPECT_EQ(block.aux, (std::array<uint32_t, 4>{3, 2, 0, 0}));
    EXPECT_EQ(block.ramp, (std::array<uint32_t, 4>{2, 0, 0, 3}));
    EXPECT_EQ(block.table[0], 6u);
    EXPECT_EQ(block.table[1], 0u);
    EXPECT_EQ(block.ramp2, (std::array<uint32_t, 4>{0, 0, 0, 0xFFFFFFFFu}));
}

} // namespace
} // namespace velloran::gpu
