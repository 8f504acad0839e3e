/*
 * Checks the opacity channel that RenderData writes per point: opacity times the profile at the
 * point's place along the strand, lowered by a random share per strand and capped at 1. Full runs
 * pin the values, their independence of strand order and of neighbouring strands' point counts.
 * Incremental runs are then held against full runs on the same input, once with a constant opacity
 * and once with one computed from strand length. The flat channel is indexed by point, so the
 * tests work out each strand's offset from the counts before it.
 */
#include "operators/RenderDataOp.h"

#include "lookFixtures.h"
#include "operatorFixtures.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// Runs from 1 at the root to the given value at the tip. A tip above 1 is allowed here and serves
// to test the cap.
Ramp fade(float tip) {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, tip}};
    return ramp;
}

// Returns a reference into the strand set, so a caller that keeps it must also keep the set alive.
// That is why the tests name their outputs before taking the values.
const std::vector<float>& opacityOf(const StrandSet& strands) {
    return *strands.pointChannel("opacity");
}

TEST(RenderDataOp, IsRegisteredWithItsParameterTable) {
    looktest::expectColorNode("RenderData",
                              "Render controls per strand for the shader: opacity along the "
                              "strands.",
                              "opacity shader", {"scalp"});
    const auto op = makeOperator("RenderData");
    ASSERT_EQ(op->channelsWritten().size(), 1u);
    EXPECT_EQ(op->channelsWritten()[0].channel, "opacity");
    optest::expectParamSpecs(
        "RenderData",
        {{.name = "opacity",
          .defaultValue = 1.0,
          .description = "How opaque each strand is, 0-1 (mappable), times opacityProfile",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Opacity"},
         {.name = "opacityProfile",
          .defaultValue = Ramp(1.0f),
          .description = "Opacity along the strand, root to tip, times opacity",
          .group = "Opacity"},
         {.name = "opacityRandom",
          .defaultValue = 0.0,
          .description = "Each strand up to this share less opaque, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Opacity"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(RenderDataOp, WritesOpacityAlongTheProfile) {
    // Counts 3, 1 and 5 put the strands at points 0-2, 3 and 4-8 of the channel.
    auto input = wavyStrands({3, 1, 5});
    input->addPointChannel("opacity", 0.25f);
    EXPECT_EQ(opacityOf(*evaluateOn(*makeOperator("RenderData"), input)),
              std::vector<float>(9, 1.0f))
        << "an incoming channel is reset";
    const auto faded = evaluateOn(
        *makeOperator("RenderData", {{"opacity", 0.5}, {"opacityProfile", fade(0.0f)}}), input);
    const std::vector<float>& values = opacityOf(*faded);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    EXPECT_FLOAT_EQ(values[2], 0.0f);
    EXPECT_FLOAT_EQ(values[3], 0.5f) << "one point: the profile at 0";
    // Point 6 is the middle of the five-point strand, where the profile is 0.5; times opacity 0.5
    // that gives 0.25.
    EXPECT_FLOAT_EQ(values[6], 0.25f);
    // At the last tip, point 8, the profile is 2 and opacity is 1, so the product has to be cut to
    // 1.
    const auto capped =
        evaluateOn(*makeOperator("RenderData", {{"opacityProfile", fade(2.0f)}}), input);
    EXPECT_EQ(opacityOf(*capped)[8], 1.0f);
}

TEST(RenderDataOp, MixedCountsEqualTheTablePath) {
    // Strand 0 has five points in both sets, and just its neighbour differs. Its values must match
    // exactly, not nearly, whether or not the set has one common point count.
    const auto uniform = wavyStrands({5, 5});
    const auto mixed = wavyStrands({5, 3});
    const auto op = makeOperator(
        "RenderData", {{"opacity", 0.7}, {"opacityProfile", fade(0.2f)}, {"opacityRandom", 0.5}});
    const auto tableOutput = evaluateOn(*op, uniform);
    const auto directOutput = evaluateOn(*op, mixed);
    const std::vector<float>& table = opacityOf(*tableOutput);
    const std::vector<float>& direct = opacityOf(*directOutput);
    for (uint64_t j = 0; j < 5; ++j)
        EXPECT_EQ(direct[j], table[j]) << j;
}

TEST(RenderDataOp, RandomnessDependsOnTheIdAndSeedOnly) {
    const auto input = wavyStrands(20, 2);
    // Position i of the reversed set holds strand 19 - i, which keeps its id. With two points per
    // strand, the root value of strand i is at 2 * i in one output and at 2 * (19 - i) in the
    // other.
    const std::vector<uint64_t> reversed{19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                                         9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
    const auto shuffled = std::make_shared<StrandSet>(input->subset(reversed));
    const auto op = makeOperator("RenderData", {{"opacityRandom", 1.0}});
    const auto forwardOutput = evaluateOn(*op, input);
    const auto backwardOutput = evaluateOn(*op, shuffled);
    const auto reseededOutput =
        evaluateOn(*makeOperator("RenderData", {{"opacityRandom", 1.0}, {"seed", 4LL}}), input);
    const std::vector<float>& values = opacityOf(*forwardOutput);
    const std::vector<float>& backwards = opacityOf(*backwardOutput);
    const std::vector<float>& reseeded = opacityOf(*reseededOutput);
    // Counts strands whose value changes with the seed. A few may coincide, so the test asks for
    // more than 15 of the 20.
    int moved = 0;
    for (uint64_t i = 0; i < 20; ++i) {
        // Even at a random share of 1 no strand may vanish entirely.
        EXPECT_GT(values[2 * i], 0.0f) << i;
        EXPECT_LE(values[2 * i], 1.0f) << i;
        EXPECT_EQ(values[2 * i], backwards[2 * (19 - i)]) << i;
        moved += values[2 * i] != reseeded[2 * i] ? 1 : 0;
    }
    EXPECT_GT(moved, 15);
}

TEST(RenderDataOp, IncrementalRunsKeepOrRedoTheListedStrands) {
    const auto before = wavyStrands(10, 4);
    auto input = optest::movedStrands(*before, {2, 6}, Vec3f{0, 0.5f, 0});
    // Moving the last of the four points a further 0.4 changes the strand's length, which the
    // length-driven opacity below depends on.
    for (const uint64_t i : {2u, 6u})
        input->mutableStrandPoints(i)[3] += Vec3f{0, 0.4f, 0};
    const auto constant = makeOperator("RenderData", {{"opacity", 0.6}, {"opacityRandom", 0.3}});
    const auto previous = evaluateOn(*constant, before);
    const auto run = evaluateIncrementallyOn(*constant, input, previous, listed({6, 2}));
    ASSERT_TRUE(run.handled);
    EXPECT_TRUE(looktest::sameChannel(*run.output, *evaluateOn(*constant, input), "opacity", true));
    // The listed strands are reported in the order they were given, not sorted.
    EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{6, 2}));
    // Here the previous output is a temporary and the last argument hands it over for reuse.
    // Strand 6 moved as well but is not listed; the result still equals a full run because this
    // opacity does not read the points.
    const auto taken =
        evaluateIncrementallyOn(*constant, input, evaluateOn(*constant, before), listed({2}), true);
    ASSERT_TRUE(taken.handled);
    EXPECT_TRUE(
        looktest::sameChannel(*taken.output, *evaluateOn(*constant, input), "opacity", true));
    // An empty list means nothing changed, and the previous output comes back as the same pointer.
    EXPECT_EQ(evaluateIncrementallyOn(*constant, input, previous, listed({})).output, previous);
    EXPECT_FALSE(evaluateIncrementallyOn(*constant, input,
                                         evaluateOn(*constant, wavyStrands(10, 3)), listed({2}))
                     .handled)
        << "a previous output of another point count";

    const auto byLength =
        makeOperator("RenderData",
                     {{"opacity", MapRef{MapSource::expression, "length / 2", 0, 0.0f, 1.0f, {}}}});
    const auto lengthRun =
        evaluateIncrementallyOn(*byLength, input, evaluateOn(*byLength, before), listed({2, 6}));
    ASSERT_TRUE(lengthRun.handled);
    // Point 8 is the root of strand 2, at four points per strand. It must differ from the old
    // output, or the comparison below could pass on values that were merely kept.
    EXPECT_NE(opacityOf(*lengthRun.output)[8], opacityOf(*evaluateOn(*byLength, before))[8]);
    EXPECT_TRUE(
        looktest::sameChannel(*lengthRun.output, *evaluateOn(*byLength, input), "opacity", true))
        << "an opacity reading the strands is redone";
}

} // namespace
} // namespace velloran
