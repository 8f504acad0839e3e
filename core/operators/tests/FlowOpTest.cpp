/*
 * Runs the Flow operator on generated strands and checks the laid strands, the hint given when
 * there are no arrows, the flow state it keeps and its incremental path. FlowInputs brings the
 * scalp and the flow field in through an EvalContext, and arrowsOn builds such a field from two
 * pins. Full runs are the reference that incremental and single-threaded runs must reproduce.
 * flowCachedState answers only for strands the operator itself returned, so the tests of the state
 * evaluate first.
 */
#include "operators/FlowOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "scalpFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::samePoints;
using optest::wavyStrands;

const std::string noArrows =
    "no flow arrows: draw some with the Flow tool; strands lie along their own direction";

// A context whose "scalp" and "flow" inputs are the given ones (either may be null).
struct FlowInputs {
    GraphInputs inputs;
    EvalContext context;

    FlowInputs(std::shared_ptr<const ScalpMesh> scalp, std::shared_ptr<const FlowField> flow) {
        // A null argument leaves its name unset, so the operator sees a missing input and not a
        // null value.
        if (scalp)
            inputs.set("scalp", PortValue{scalp}, 1);
        if (flow)
            inputs.set("flow", PortValue{flow}, 2);
        // The context points at this object's own inputs, so a FlowInputs must stay where it was
        // built: a copy's context would still point into the original.
        context.inputs = &inputs;
    }
};

std::shared_ptr<const FlowField> arrowsOn(const ScalpMesh& scalp) {
    // Two pins at different roots with perpendicular directions, so the field is not built from a
    // single direction.
    FlowSet set;
    set.pins.push_back({StrandRoot{0, 0.25f, 0.25f}, {1.0f, 0.0f, 0.0f}});
    set.pins.push_back({StrandRoot{5, 0.25f, 0.25f}, {0.0f, 1.0f, 0.0f}});
    return std::make_shared<const FlowField>(set, scalp);
}

TEST(FlowOp, DescribesItsParameters) {
    optest::expectParamSpecs(
        "Flow",
        {{.name = "lift",
          .defaultValue = 12.0,
          .description = "Angle off the skin at the root, degrees (mappable)",
          .unit = "angle",
          .softMin = 0.0,
          .softMax = 90.0},
         {.name = "bend",
          .defaultValue = 0.6,
          .description = "How much the angle falls toward the tip, 0-1 (1: the tip lies on the "
                         "skin)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "rollRandom",
          .defaultValue = 6.0,
          .description = "Up to this many degrees of random turn of each strand around the "
                         "scalp's normal, off the flow",
          .unit = "angle",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 45.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(FlowOp, KeepsRootsAndSegmentLengthsAndLiftsByTheAngle) {
    // The point counts cover the branches below: one point, exactly one segment, and several
    // segments.
    auto strands = wavyStrands({8, 1, 2, 5});
    const auto op = makeOperator("Flow", {{"lift", 30.0}, {"bend", 1.0}});
    FlowInputs none(nullptr, nullptr);
    const MessageScope scope(none.context);
    const auto out = evaluateOn(*op, strands, &none.context);
    // The hint comes once for the whole run, not once for each of the four strands.
    EXPECT_EQ(scope.messages(), std::vector<std::string>{noArrows}) << "once";
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        const uint64_t n = strands->strandPointCount(i);
        const Vec3f* p = strands->strandPoints(i);
        const Vec3f* q = out->strandPoints(i);
        EXPECT_EQ(q[0], p[0]) << "strand " << i;
        // A single point has no segment to lay, so it comes back unchanged. Leaving here also
        // keeps p[1] below from being read past the strand's end.
        if (n < 2) {
            EXPECT_TRUE(samePoints(*out, *strands, i));
            continue;
        }
        // Without a scalp, the strand's first segment serves as the skin's normal. The default
        // rollRandom still turns strands, but around this normal, so the rise measured along it
        // stays the same.
        const Vec3f normal = normalized(p[1] - p[0]);
        for (uint64_t j = 1; j < n; ++j)
            EXPECT_NEAR(length(q[j] - q[j - 1]), length(p[j] - p[j - 1]), 1e-5f);
        const float rise = dot(q[n - 1] - q[n - 2], normal);
        // A lone segment is the root segment and keeps the full lift: sin(30 degrees) = 0.5 of its
        // length. On longer strands, bend 1 has brought the angle down to 0 by the last segment.
        if (n == 2)
            EXPECT_NEAR(rise, length(p[1] - p[0]) * 0.5f, 1e-5f) << "the full lift";
        else
            EXPECT_NEAR(rise, 0.0f, 1e-5f) << "bend 1: no lift on the last segment";
    }
}

TEST(FlowOp, TurnsByASeededRollOnlyWhenAsked) {
    auto strands = wavyStrands(6, 8);
    const auto scalp = optest::quadGrid(8, 2);
    FlowInputs in(scalp, nullptr);
    const auto run = [&](double roll, long long seed) {
        const auto op = makeOperator("Flow", {{"rollRandom", roll}, {"seed", seed}});
        return evaluateOn(*op, strands, &in.context);
    };
    // With a roll of 0 the seeds 1 and 2 must agree on every strand; with 20 degrees it is enough
    // that one strand differs.
    const auto a = run(0.0, 1);
    const auto b = run(0.0, 2);
    const auto c = run(20.0, 1);
    const auto d = run(20.0, 2);
    bool seedMatters = false;
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        EXPECT_TRUE(samePoints(*a, *b, i)) << "strand " << i;
        seedMatters = seedMatters || !samePoints(*c, *d, i);
    }
    EXPECT_TRUE(seedMatters);
}

TEST(FlowOp, RemembersTheFlowAndScalpOfItsLastResult) {
    auto strands = wavyStrands(6, 8);
    auto scalp = optest::quadGrid(8, 2);
    const auto op = makeOperator("Flow");
    FlowState state;
    EXPECT_FALSE(flowCachedState(*op, strands, state)) << "before any run";
    EXPECT_FALSE(flowCachedState(*makeOperator("Bend"), strands, state));

    // Held by pointer so that it can be destroyed halfway through, which gives up its share of the
    // scalp while the operator lives on.
    auto withoutArrows = std::make_unique<FlowInputs>(scalp, nullptr);
    const auto plain = evaluateOn(*op, strands, &withoutArrows->context);
    ASSERT_TRUE(flowCachedState(*op, plain, state));
    EXPECT_EQ(state.flow, nullptr);
    EXPECT_EQ(state.scalp, scalp);
    EXPECT_FALSE(flowCachedState(*op, strands, state)) << "strands it did not make";

    const auto arrows = arrowsOn(*scalp);
    FlowInputs withArrows(scalp, arrows);
    const MessageScope scope(withArrows.context);
    const auto laid = evaluateOn(*op, strands, &withArrows.context);
    EXPECT_TRUE(scope.messages().empty());
    ASSERT_TRUE(flowCachedState(*op, laid, state));
    EXPECT_EQ(state.flow, arrows);

    // Lets go of the test's own holds on the scalp: both inputs, the state and the local pointer.
    // The operator must not keep the scalp alive itself, so it still recognises its result but
    // hands out a null scalp.
    withoutArrows.reset();
    withArrows.inputs.values.clear();
    state = {};
    scalp.reset();
    ASSERT_TRUE(flowCachedState(*op, laid, state));
    EXPECT_EQ(state.scalp, nullptr) << "that scalp is gone";
}

TEST(FlowOp, IncrementalRunsEqualFullOnes) {
    auto strands = wavyStrands(600, 8);
    const auto scalp = optest::quadGrid(30, 30);
    FlowInputs in(scalp, arrowsOn(*scalp));
    const auto op = makeOperator("Flow", {{"rollRandom", 10.0}});
    const auto previous = evaluateOn(*op, strands, &in.context);

    // An empty list of changes returns the previous output itself, the same pointer and not an
    // equal copy.
    const auto empty =
        evaluateIncrementallyOn(*op, strands, previous, listed({}), false, &in.context);
    ASSERT_TRUE(empty.handled);
    EXPECT_EQ(empty.output, previous);

    // Index 3 is repeated here and in the list passed below, which is also unsorted: neither
    // duplicates nor order may change the result.
    const auto moved = optest::movedStrands(*strands, {3, 300, 3}, {0.0f, 0.2f, 0.0f});
    const auto full = evaluateOn(*op, moved, &in.context);
    for (const bool owns : {false, true}) {
        // The owning run gets a fresh base of its own, so previous stays untouched for the other
        // checks.
        const auto base = owns ? evaluateOn(*op, strands, &in.context) : previous;
        const auto run =
            evaluateIncrementallyOn(*op, moved, base, listed({300, 3, 3}), owns, &in.context);
        ASSERT_TRUE(run.handled);
        for (uint64_t i = 0; i < moved->strandCount(); ++i)
            ASSERT_TRUE(samePoints(*run.output, *full, i)) << "strand " << i;
    }
    // A null list does not say which strands changed, unlike an empty one, so the operator
    // declines and a full run is needed.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*op, moved, previous, nullptr, false, &in.context).handled);
}

TEST(FlowOp, GivesTheSameResultAtAnyThreadCount) {
    auto strands = wavyStrands(2000, 8);
    const auto scalp = optest::quadGrid(50, 50);
    FlowInputs in(scalp, arrowsOn(*scalp));
    const auto op = makeOperator("Flow", {{"rollRandom", 10.0}});
    std::shared_ptr<const StrandSet> one;
    {
        // The limit ends with this block, so the second run uses the usual number of threads. The
        // points are then compared without a tolerance, which would expose any dependence on how
        // the work was split.
        const optest::ThreadCountScope threads(1);
        one = evaluateOn(*op, strands, &in.context);
    }
    const auto all = evaluateOn(*op, strands, &in.context);
    EXPECT_EQ(one->points.get(), all->points.get());
}

// The planner reads the state from its own thread while the node evaluates.
TEST(ConcurrentFlowOp, HandsOutItsStateWhileItEvaluates) {
    auto strands = wavyStrands(300, 8);
    const auto scalp = optest::quadGrid(20, 20);
    FlowInputs in(scalp, arrowsOn(*scalp));
    const auto op = makeOperator("Flow");
    std::shared_ptr<const StrandSet> first = evaluateOn(*op, strands, &in.context);
    std::atomic<bool> done{false};
    std::thread planner([&] {
        FlowState state;
        while (!done.load()) {
            // The answer may be false, because a later run can have replaced the result that first
            // came from; that is not an error. When it is true the flow must be set, since every
            // run here has arrows.
            if (flowCachedState(*op, first, state)) {
                EXPECT_NE(state.flow, nullptr);
            }
        }
    });
    for (int run = 0; run < 20; ++run) {
        const auto out = evaluateOn(*op, strands, &in.context);
        op->afterAffect(out, out);
    }
    // Must be set before the join, as the planner loops until it sees it.
    done = true;
    planner.join();
}

TEST(FlowOp, NeedsItsStrands) {
    const auto op = makeOperator("Flow");
    // A port that is present but holds an empty value counts as not connected.
    EvalContext context;
    EXPECT_EQ(optest::thrownMessage([&] { op->evaluate(context, {PortValue{}}); }),
              "Flow: strands input not connected");
}

} // namespace
} // namespace velloran
