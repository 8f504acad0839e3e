/*
 * Checks the Wind operator: its registration, when it passes strands through, how it turns
 * segments, its incremental runs and the time it remembers for its output. Small helpers make the
 * operator, an evaluation context at a given time, and single strands with known points. Steady
 * settings allow results worked out by hand, while the gusty defaults are checked through
 * properties such as kept lengths and repeatable output. Several tests compare set pointers,
 * because passing the input through and remembering a state both depend on which object it is.
 */
#include "simulation/WindOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::samePoints;

std::unique_ptr<Operator> wind(const std::vector<optest::Setting>& settings = {}) {
    return optest::makeOperator("Wind", settings);
}

// A steady wind along x that takes every segment as far as `blend` toward it.
std::unique_ptr<Operator> steadyWind(double blend) {
    // With gust and turbulence at 0 and a flat profile of 1, strength alone decides the blend,
    // equally at every point.
    return wind({{"strength", blend}, {"gust", 0.0}, {"turbulence", 0.0}, {"profile", Ramp(1.0f)}});
}

// The rate is fixed at 24 frames per second; tests in which the rate matters overwrite it.
EvalContext at(double seconds) {
    EvalContext context;
    context.time = seconds;
    context.framesPerSecond = 24.0;
    return context;
}

// One strand through these points.
std::shared_ptr<StrandSet> strandThrough(std::vector<Vec3f> points) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(7, points, {}, StrandRoot{});
    return strands;
}

TEST(WindOp, IsRegisteredWithItsPortsInputsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Wind");
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "motion");
    EXPECT_EQ(info->description,
              "Strands bend along a wind moving through space and time. Play the timeline to see "
              "it.");
    EXPECT_EQ(info->keywords, "breeze air turbulence");
    const auto op = wind();
    EXPECT_EQ(op->role(), "motion");
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].type, PortType::Curves);
    EXPECT_EQ(op->output().type, PortType::Curves);
    // The two loop frames are shown only while loop is on.
    const ParamRule whenLooping{"loop", {"true"}};
    Ramp profile;
    // The root does not bend at all, and the charge of bending stays low at first: a quarter at
    // 0.4 of the length, the whole at the tip.
    profile.keys = {{0.0f, 0.0f}, {0.4f, 0.25f}, {1.0f, 1.0f}};
    optest::expectParamSpecs(
        "Wind",
        {{.name = "direction",
          .defaultValue = Vec3f{1.0f, 0.0f, 0.0f},
          .description = "Where the wind blows to (world space)",
          .worldDirection = true},
         {.name = "strength",
          .defaultValue = 0.3,
          .description = "How far strands bend with the wind, 0-1 (mappable); 0: no wind",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "gust",
          .defaultValue = 0.5,
          .description = "How much the wind varies over space and time, 0-1 (0: steady)",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "frequency",
          .defaultValue = 0.1,
          .description = "Gust size: noise features per scene unit (smaller: broader gusts)",
          .unit = "perLength",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "speed",
          .defaultValue = 20.0,
          .description = "How fast the gusts travel with the wind, scene units per second",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 100.0},
         {.name = "turbulence",
          .defaultValue = 0.2,
          .description = "A fast small flutter growing toward the tips, 0-1",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "profile",
          .defaultValue = profile,
          .description = "How much each part bends, root to tip"},
         {.name = "loop",
          .defaultValue = false,
          .description = "Repeat the wind every loopEnd - loopStart frames, seamlessly: a "
                         "looping animation (the gusts repeat speed x the loop's length apart "
                         "along the wind)",
          .animatable = false},
         {.name = "loopStart",
          .defaultValue = 1LL,
          .description = "The frame the loop starts at",
          .animatable = false,
          .showRule = whenLooping},
         {.name = "loopEnd",
          .defaultValue = 49LL,
          .description = "The frame the loop ends at: the wind there is the wind at loopStart "
                         "(after loopStart; else no loop)",
          .animatable = false,
          .showRule = whenLooping},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Another wind with the same settings",
          .advanced = true,
          .animatable = false}});
}

TEST(WindOp, PassesTheStrandsThroughWithoutWind) {
    const auto strands = optest::wavyStrands(4, 6);
    EvalContext context = at(0.5);
    // A zero vector has no direction to blow in, so it counts as no wind and the input set itself
    // is returned.
    EXPECT_EQ(evaluateOn(*wind({{"direction", Vec3f{}}}), strands, &context), strands);
    const auto calm = wind({{"strength", 0.0}});
    EXPECT_EQ(evaluateOn(*calm, strands, &context), strands);
    // A hash of 0 at each of these times shows that time has no influence on a calm wind.
    for (const double seconds : {0.0, 0.5, 3.25})
        EXPECT_EQ(calm->contextHash(at(seconds)), 0u) << seconds;
    const auto blowing = wind();
    EXPECT_NE(blowing->contextHash(at(0.0)), blowing->contextHash(at(0.5)));
    const auto looping = wind({{"loop", true}});
    EvalContext otherRate = at(0.5);
    // Loop bounds are given in frames, so a looping wind needs the frame rate to place them in
    // time. A wind without a loop depends on the seconds alone, and its hash must ignore the rate.
    otherRate.framesPerSecond = 30.0;
    EXPECT_EQ(blowing->contextHash(at(0.5)), blowing->contextHash(otherRate));
    EXPECT_NE(looping->contextHash(at(0.5)), looping->contextHash(otherRate));
}

TEST(WindOp, TurnsSegmentsTowardTheWindKeepingLengths) {
    EvalContext context = at(0.25);
    // The segments are 1 up, none, 2 up, and 1 straight against the wind. Laid fully along x with
    // their lengths kept, they put the points at x = 0, 1, 1, 3 and 4.
    const auto strands = strandThrough({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 3, 0}, {-1, 3, 0}});
    const auto full = evaluateOn(*steadyWind(1.0), strands, &context);
    const Vec3f* p = full->strandPoints(0);
    EXPECT_EQ(p[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(p[1], (Vec3f{1, 0, 0}));
    EXPECT_EQ(p[2], p[1]) << "a segment of no length collapses onto the point before";
    EXPECT_EQ(p[3], (Vec3f{3, 0, 0}));
    // Even the segment that pointed against the wind is turned right round at full blend.
    EXPECT_EQ(p[4], (Vec3f{4, 0, 0}));

    // Half way: a segment across the wind turns 45 degrees, one against it keeps its way.
    const auto half = evaluateOn(*steadyWind(0.5), strands, &context);
    const Vec3f* h = half->strandPoints(0);
    // Halfway between (0, 1, 0) and (1, 0, 0) lies (0.5, 0.5, 0), which scaled back to length 1
    // gives 0.7071 on both axes.
    EXPECT_NEAR(h[1].x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(h[1].y, std::sqrt(0.5f), 1e-6f);
    // Halfway between -x and +x is the zero vector, which has no direction to scale. The segment
    // is compared rather than the point, because the points before it have moved.
    EXPECT_NEAR(length(h[4] - h[3] - Vec3f{-1, 0, 0}), 0.0f, 1e-6f);
}

TEST(WindOp, GustsAndFlutterDependOnTheSeedAndKeepEverySegmentsLength) {
    const auto strands = optest::wavyStrands(50, 10);
    EvalContext context = at(0.75);
    const auto a = evaluateOn(*wind({{"seed", 3LL}}), strands, &context);
    const auto same = evaluateOn(*wind({{"seed", 3LL}}), strands, &context);
    const auto other = evaluateOn(*wind({{"seed", 4LL}}), strands, &context);
    // The seed is the only setting that differs between these runs: the same seed must repeat
    // every point exactly, and another must change some.
    EXPECT_EQ(a->points.get(), same->points.get());
    EXPECT_NE(a->points.get(), other->points.get());
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        const Vec3f* in = strands->strandPoints(i);
        const Vec3f* out = a->strandPoints(i);
        // The root stays put exactly; the other points are rebuilt from segments, so their lengths
        // are held to a tolerance.
        EXPECT_EQ(out[0], in[0]);
        for (int k = 1; k < 10; ++k)
            EXPECT_NEAR(length(out[k] - out[k - 1]), length(in[k] - in[k - 1]), 1e-5f);
    }
}

TEST(WindOp, IncrementalRunsEqualFullOnesOnTheListedStrands) {
    const auto strands = optest::wavyStrands(40, 8);
    EvalContext context = at(1.5);
    const auto op = wind();
    // The earlier result comes from the strands before the change, so it is out of date for
    // strands 5 and 21 only.
    const auto before = evaluateOn(*op, strands, &context);
    const auto changed = optest::movedStrands(*strands, {5, 21}, {0.0f, 0.5f, 0.25f});
    const auto full = evaluateOn(*op, changed, &context);
    for (const bool owns : {false, true}) {
        // Each pass gets its own copy, so a run that writes into the previous set cannot spoil the
        // next pass.
        const auto previous = std::make_shared<const StrandSet>(*before);
        // The list is out of order and names 21 twice, neither of which may affect the result.
        const optest::IncrementalRun run =
            evaluateIncrementallyOn(*op, changed, previous, listed({21, 5, 21}), owns, &context);
        ASSERT_TRUE(run.handled);
        // All strands are compared, not just the listed ones: the rest must carry over correctly
        // from the previous output.
        for (uint64_t i = 0; i < changed->strandCount(); ++i)
            EXPECT_TRUE(samePoints(*run.output, *full, i)) << "strand " << i << " owns " << owns;
    }
    const auto nonLocal = wind();
    // With this field driving strength, the operator must decline the incremental run, even though
    // only one strand is listed. The full evaluation still has to work.
    nonLocal->params().setField("strength",
                                std::make_shared<optest::IndexField>(40.0f, false, false));
    const auto nonLocalFull = evaluateOn(*nonLocal, strands, &context);
    EXPECT_FALSE(
        evaluateIncrementallyOn(*nonLocal, changed, nonLocalFull, listed({5}), false, &context)
            .handled);
}

TEST(WindOp, RemembersTheTimeOfTheSetThatFlowsOn) {
    const auto strands = optest::wavyStrands(3, 5);
    EvalContext context = at(2.5);
    context.framesPerSecond = 30.0;
    const auto op = wind();
    const auto own = evaluateOn(*op, strands, &context);
    double seconds = 0.0, fps = 0.0;
    // Evaluating left a record of the time and frame rate that belongs to this output set.
    ASSERT_TRUE(windCachedState(*op, own, seconds, &fps));
    EXPECT_EQ(seconds, 2.5);
    EXPECT_EQ(fps, 30.0);
    // The copy has equal contents but is another object, so finding a state for it cannot come
    // from matching points.
    const auto blended = std::make_shared<const StrandSet>(*own);
    // Hands the record over from the operator's own output to the set that replaces it downstream.
    // Afterwards the old set is no longer recognised. The frame rate is optional, so null may be
    // passed for it.
    op->afterAffect(own, blended);
    EXPECT_TRUE(windCachedState(*op, blended, seconds, nullptr));
    EXPECT_FALSE(windCachedState(*op, own, seconds, nullptr));
    // An operator of another kind has no wind state, and the query answers false instead of
    // failing.
    EXPECT_FALSE(windCachedState(*optest::makeOperator("Jiggle"), blended, seconds, nullptr));
}

TEST(ConcurrentWindOp, GivesTheSameStrandsAtOneAndAllThreads) {
    const auto strands = optest::wavyStrands(3000, 12);
    EvalContext context = at(0.4);
    std::shared_ptr<const StrandSet> one, all;
    {
        optest::ThreadCountScope threads(1);
        one = evaluateOn(*wind(), strands, &context);
    }
    {
        optest::ThreadCountScope threads(0);
        all = evaluateOn(*wind(), strands, &context);
    }
    // Gusts and flutter are on by default, so this exact match covers the noise as well as the
    // turning of segments.
    EXPECT_EQ(one->points.get(), all->points.get());
}

} // namespace
} // namespace velloran
