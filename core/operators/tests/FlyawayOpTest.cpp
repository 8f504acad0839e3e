/*
 * Runs the Flyaway operator on wavy strands and checks which strands become strays, how they are
 * marked and that partial runs match full ones. marks reads the "flyaway" channel written along
 * with the points: 1 on a stray, otherwise the input's value, or 0 where the input has no usable
 * one. Points and marks are checked separately because a strand can be marked without moving.
 * Strays are chosen by strand id, so reordering the strands must not change the choice.
 */
#include "operators/FlyawayOp.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::samePoints;
using optest::wavyStrands;

const std::vector<float>& marks(const StrandSet& strands) {
    // Static, so that a reference can be returned when the channel is absent. Otherwise the
    // reference points into the strand set and must not outlive it.
    static const std::vector<float> none;
    const std::vector<float>* values = strands.strandChannel("flyaway");
    return values ? *values : none;
}

TEST(FlyawayOp, DescribesItsParametersAndChannel) {
    const auto op = makeOperator("Flyaway");
    ASSERT_EQ(op->channelsWritten().size(), 1u);
    EXPECT_EQ(op->channelsWritten()[0].channel, "flyaway");
    EXPECT_EQ(op->channelsWritten()[0].param, "");
    optest::expectParamSpecs(
        "Flyaway",
        {{.name = "fraction",
          .defaultValue = 0.03,
          .description = "Fraction of strands that stray (mappable)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "stray",
          .defaultValue = 0.75,
          .description = "How far strays wander from the flow at the tip, scene units (mappable)",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 3.0},
         {.name = "frequency",
          .defaultValue = 1.5,
          .description = "Arcs per strand length",
          .softMin = 0.0,
          .softMax = 5.0},
         {.name = "start",
          .defaultValue = 0.25,
          .description = "Where along the length strays leave the flow, 0 root to 1 tip",
          .hardMin = 0.0,
          .hardMax = 0.99},
         {.name = "standOut",
          .defaultValue = 0.5,
          .description = "How much strays stand out along their root direction, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "lengthen",
          .defaultValue = 0.15,
          .description = "Extra length of strays, a fraction of their length (up to)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(FlyawayOp, MakesStraysOfTheChosenShare) {
    // The strands with one point and with none can never stray, whatever the fraction.
    auto strands = wavyStrands({8, 1, 6, 8, 0, 3});
    struct Case {
        const char* name;
        double fraction;
        double stray;
        double lengthen;
        bool moves; // the strays' points change
    };
    // A fraction of 1.5 acts like 1. With stray and lengthen both 0 the strands are marked but
    // keep their points, even though standOut is at its default of 0.5.
    const Case cases[] = {
        {"none", 0.0, 0.75, 0.15, false},
        {"every strand of two points or more", 1.0, 0.75, 0.15, true},
        {"only lengthened", 1.5, 0.0, 0.15, true},
        {"marked only", 1.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = makeOperator(
            "Flyaway", {{"fraction", c.fraction}, {"stray", c.stray}, {"lengthen", c.lengthen}});
        const auto out = evaluateOn(*op, strands, nullptr);
        // The channel has a value for each strand even at fraction 0, where all of them are 0.
        ASSERT_EQ(marks(*out).size(), strands->strandCount());
        for (uint64_t i = 0; i < strands->strandCount(); ++i) {
            const bool stray = c.fraction > 0.0 && strands->strandPointCount(i) >= 2;
            EXPECT_EQ(marks(*out)[i], stray ? 1.0f : 0.0f) << "strand " << i;
            // Points may differ only on a strand that strays in a case that moves strays. The
            // others must come through unchanged, including the one-point strand.
            EXPECT_EQ(samePoints(*out, *strands, i), !(stray && c.moves)) << "strand " << i;
            // The root stays put even on strays; a strand without points has none to compare.
            if (strands->strandPointCount(i) > 0) {
                EXPECT_EQ(out->strandPoints(i)[0], strands->strandPoints(i)[0]);
            }
        }
    }
}

TEST(FlyawayOp, ChoosesStraysByIdAndKeepsTheInputsMarks) {
    auto strands = wavyStrands(400, 6);
    // 0.5 is neither the 0 of an unmarked strand nor the 1 of a stray, so it shows whether the
    // input's value survives.
    strands->addStrandChannel("flyaway", 0.0f)[1] = 0.5f;
    const auto op = makeOperator("Flyaway", {{"fraction", 0.3}});
    const auto out = evaluateOn(*op, strands, nullptr);
    // Strand i moves to position 3 - i but keeps its id.
    auto reversed = std::make_shared<StrandSet>(strands->subset({3, 2, 1, 0}));
    const auto outReversed = evaluateOn(*op, reversed, nullptr);
    int strays = 0;
    for (uint64_t i = 0; i < 4; ++i) {
        // Compares only whether the mark is 1, as the channel can also hold the input's 0.5. The
        // points must match as well, so a stray's shape also follows its id and not its position.
        EXPECT_EQ(marks(*outReversed)[3 - i] == 1.0f, marks(*out)[i] == 1.0f) << "strand " << i;
        EXPECT_TRUE(samePoints(*outReversed, StrandSet(out->subset({3, 2, 1, 0})), 3 - i));
    }
    for (uint64_t i = 0; i < strands->strandCount(); ++i)
        strays += marks(*out)[i] == 1.0f ? 1 : 0;
    // 0.3 of 400 strands is 120 on average. The bounds leave room for a random choice that need
    // not hit the share exactly.
    EXPECT_GT(strays, 80);
    EXPECT_LT(strays, 160);
    // Strand 1 may itself have been chosen; then its mark is 1, and any other value but 0.5 fails.
    EXPECT_EQ(marks(*out)[1], marks(*out)[1] == 1.0f ? 1.0f : 0.5f) << "the input's value kept";

    auto wrongSize = std::make_shared<StrandSet>(*wavyStrands(4, 6));
    // Writes the array directly to get a channel of 2 values on 4 strands.
    wrongSize->strandChannels["flyaway"].values.mutate(wrongSize->arrayMutex).assign(2, 0.5f);
    // Fraction 0 makes no strays, so four zeros show that the ill-sized values were dropped and
    // not padded.
    const auto fresh =
        evaluateOn(*makeOperator("Flyaway", {{"fraction", 0.0}}), wrongSize, nullptr);
    EXPECT_EQ(marks(*fresh), std::vector<float>(4, 0.0f)) << "a channel of another size";
}

TEST(FlyawayOp, IncrementalRunsEqualFullOnes) {
    auto strands = wavyStrands(600, 8);
    const auto op = makeOperator("Flyaway", {{"fraction", 0.5}});
    const auto previous = evaluateOn(*op, strands, nullptr);
    const auto empty = evaluateIncrementallyOn(*op, strands, previous, listed({}));
    ASSERT_TRUE(empty.handled);
    EXPECT_EQ(empty.output, previous);

    // Strand 5 is repeated, and the list given to the incremental run has another order, so the
    // result may depend on neither.
    const auto moved = optest::movedStrands(*strands, {5, 400, 5, 7}, {0.0f, 0.2f, 0.0f});
    const auto full = evaluateOn(*op, moved, nullptr);
    for (const bool owns : {false, true}) {
        const auto base = owns ? evaluateOn(*op, strands, nullptr) : previous;
        const auto run = evaluateIncrementallyOn(*op, moved, base, listed({400, 5, 7, 5}), owns);
        ASSERT_TRUE(run.handled);
        // The marks of the strands not listed have to come from the base, so the whole channel is
        // compared, not just the listed strands.
        EXPECT_EQ(marks(*run.output), marks(*full));
        for (uint64_t i = 0; i < moved->strandCount(); ++i)
            ASSERT_TRUE(samePoints(*run.output, *full, i)) << "strand " << i;
    }
    // The plain input stands in as previous output. It has no "flyaway" channel to take the other
    // strands' marks from, so the operator declines.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, moved, strands, listed({5})).handled)
        << "a previous output without marks";
}

TEST(FlyawayOp, GivesTheSameResultAtAnyThreadCount) {
    auto strands = wavyStrands(3000, 8);
    const auto op = makeOperator("Flyaway", {{"fraction", 0.5}});
    std::shared_ptr<const StrandSet> one;
    {
        const optest::ThreadCountScope threads(1);
        one = evaluateOn(*op, strands, nullptr);
    }
    const auto all = evaluateOn(*op, strands, nullptr);
    EXPECT_EQ(one->points.get(), all->points.get());
    // The marks are compared as well as the points, since a thread-dependent choice could show in
    // either.
    EXPECT_EQ(marks(*one), marks(*all));
    EvalContext context;
    EXPECT_EQ(optest::thrownMessage([&] { op->evaluate(context, {PortValue{}}); }),
              "Flyaway: strands input not connected");
}

} // namespace
} // namespace velloran
