/*
 * Checks the Tangle operator, which pairs strands with near neighbours and pulls part of each
 * strand towards its partner. A run yields a new strand set and a cached TangleState, holding a
 * partner index and a random number for each strand; tangleCachedState looks that state up by
 * operator and output set. The tests check the two stages apart: who is paired with whom, then how
 * far the points move. They end with reading the cache from another thread and with repeat runs at
 * different thread counts.
 */
#include "operators/TangleOp.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace velloran {
namespace {

using optest::evaluateOn;
using optest::makeOperator;
using optest::samePoints;
using optest::wavyStrands;

// Straight strands of 9 points standing along +y from these roots, ids 10, 11, ...
std::shared_ptr<StrandSet> standing(const std::vector<Vec3f>& roots) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        std::vector<Vec3f> points;
        // Nine points 0.125 apart make each strand exactly 1 long, so the segment length to be
        // restored after a pull is known.
        for (int j = 0; j < 9; ++j)
            points.push_back(roots[i] + Vec3f{0.0f, 0.125f * static_cast<float>(j), 0.0f});
        strands->addStrand(10 + i, points, {}, {});
    }
    return strands;
}

std::shared_ptr<const TangleState> pairingOf(const Operator& op,
                                             const std::shared_ptr<const StrandSet>& out) {
    std::shared_ptr<const TangleState> state;
    // A fatal assertion cannot be used in a function that returns a value, so a failed lookup may
    // return null; callers that dereference the result directly rely on this check passing.
    EXPECT_TRUE(tangleCachedState(op, out, state));
    return state;
}

TEST(TangleOp, DescribesItsParameters) {
    // The zero points differ: radius must be above zero, while reach may be 0 because that lifts
    // its limit. Fraction has only soft limits, unlike strength, which is held to 0 to 1.
    optest::expectParamSpecs(
        "Tangle",
        {{.name = "fraction",
          .defaultValue = 0.5,
          .description = "Fraction of strands that stick to a neighbor (mappable)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "radius",
          .defaultValue = 0.4,
          .description = "How far apart the roots of stuck strands can be, scene units",
          .unit = "length",
          .hardMin = 1e-6,
          .softMin = 0.01,
          .softMax = 2.0},
         {.name = "strength",
          .defaultValue = 0.8,
          .description = "How close stuck strands come, 0-1 (1: they meet) (mappable)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "start",
          .defaultValue = 0.3,
          .description = "Where along the length spans can begin, 0 root to 1 tip",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "span",
          .defaultValue = 0.4,
          .description = "Length of the stuck span, a fraction of the strand",
          .unit = "fraction",
          .hardMin = 0.01,
          .hardMax = 1.0},
         {.name = "sameClump",
          .defaultValue = true,
          .description = "Strands stick only to strands of their own clump (the clumpId channel "
                         "a Clump writes), never across the gap to the next clump"},
         {.name = "regionChannel",
          .defaultValue = std::string("region"),
          .description = "Channel numbering each strand's region (an Interpolate's regionMap "
                         "writes region): strands stick only to strands of their own region; "
                         "empty, or a channel the strands lack: across regions",
          .advanced = true,
          .channel = ParamChannel::reads,
          .channelOptional = true},
         {.name = "reach",
          .defaultValue = 0.25,
          .description = "How far a strand is pulled to its partner at most, scene units: "
                         "farther apart there, they do not stick (0: no limit)",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(TangleOp, PairsNothingAtFractionZero) {
    auto strands = wavyStrands(5, 6);
    const auto op = makeOperator("Tangle", {{"fraction", 0.0}});
    std::shared_ptr<const TangleState> state;
    // The lookup must report failure, not hand out an empty pairing, when the operator has not run
    // yet.
    EXPECT_FALSE(tangleCachedState(*op, strands, state)) << "before any run";
    const auto out = evaluateOn(*op, strands, nullptr);
    EXPECT_NE(out, strands) << "a new set";
    const auto pairing = pairingOf(*op, out);
    ASSERT_NE(pairing, nullptr);
    // -1 marks a strand without a partner. The arrays still have one entry per strand, so they can
    // be indexed by strand even when nothing is paired.
    EXPECT_EQ(pairing->partner, std::vector<int32_t>(5, -1));
    EXPECT_EQ(pairing->spanRandom, std::vector<float>(5, 0.0f));
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_TRUE(samePoints(*out, *strands, i));
    // Asking an operator of another kind must be answered with false, even for a set that a Tangle
    // made.
    EXPECT_FALSE(tangleCachedState(*makeOperator("Flow"), out, state));
}

TEST(TangleOp, AMutualPairMeetsHalfwayAtTheSpanCentre) {
    auto strands = standing({{0, 0, 0}, {0.2f, 0, 0}});
    // Fraction 1 lets both strands pick, strength 1 closes the gap fully and reach 0 lifts the
    // limit on the pull. The roots are 0.2 apart, inside the default radius of 0.4.
    const auto op = makeOperator(
        "Tangle",
        {{"fraction", 1.0}, {"strength", 1.0}, {"reach", 0.0}, {"span", 1.0}, {"start", 0.0}});
    const auto out = evaluateOn(*op, strands, nullptr);
    const auto pairing = pairingOf(*op, out);
    ASSERT_NE(pairing, nullptr);
    EXPECT_EQ(pairing->partner, (std::vector<int32_t>{1, 0}));
    // One span centre for both: mirror images about the midpoint, close together there once
    // the lengths are back.
    for (int j = 1; j < 9; ++j) {
        // The roots lie at x 0 and 0.2, so the midpoint is 0.1 and mirrored points have x values
        // that add up to 0.2 at equal height.
        const Vec3f a = out->strandPoints(0)[j];
        const Vec3f b = out->strandPoints(1)[j];
        EXPECT_NEAR(a.x + b.x, 0.2f, 1e-5f) << "point " << j;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << "point " << j;
    }
    // Starts above the initial gap of 0.2, so the first point compared replaces it.
    float closest = 1.0f;
    for (int j = 1; j < 9; ++j)
        closest = std::min(closest, out->strandPoints(1)[j].x - out->strandPoints(0)[j].x);
    EXPECT_LT(closest, 0.03f) << "they meet, up to the restored lengths";
    for (uint64_t i = 0; i < 2; ++i) {
        // Exact equality: the root must not move at all, neither by the pull nor when the lengths
        // are restored.
        EXPECT_EQ(out->strandPoints(i)[0], strands->strandPoints(i)[0]) << "roots stay";
        for (int j = 1; j < 9; ++j)
            EXPECT_NEAR(length(out->strandPoints(i)[j] - out->strandPoints(i)[j - 1]), 0.125f,
                        1e-5f);
    }
}

TEST(TangleOp, PullsAOneWayPartnerFully) {
    // The middle strand's two neighbours each pick it; whichever it picks back is mutual.
    auto strands = standing({{-0.1f, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}});
    // The outer roots are 0.2 apart, beyond the radius of 0.15, while the middle one is 0.1 from
    // each. So both outer strands can pick only the middle one.
    const auto op = makeOperator(
        "Tangle",
        {{"fraction", 1.0}, {"strength", 1.0}, {"reach", 0.0}, {"radius", 0.15}, {"span", 1.0}});
    const auto out = evaluateOn(*op, strands, nullptr);
    const auto pairing = pairingOf(*op, out);
    ASSERT_NE(pairing, nullptr);
    ASSERT_EQ(pairing->partner[0], 1);
    ASSERT_EQ(pairing->partner[2], 1);
    // The middle strand can pick only one neighbour back. If it picks 0, then 2 is the one-way
    // strand, and the other way round.
    const int32_t lone = pairing->partner[1] == 0 ? 2 : 0;
    // Its point nearest the span centre lies (before the lengths come back) on the middle
    // strand: afterwards it is still far closer to it than the pair's halfway points.
    float nearest = 1.0f;
    // The middle strand stands at x = 0 in the input, so the absolute x is the distance to its
    // original line. A mutual pair would meet near 0.05, so the bound of 0.02 tells a full pull
    // from a halfway one.
    for (int j = 1; j < 9; ++j)
        nearest = std::min(nearest, std::fabs(out->strandPoints(static_cast<uint64_t>(lone))[j].x));
    EXPECT_LT(nearest, 0.02f);
}

TEST(TangleOp, KeepsThePairingWhenOnlyThePullChanges) {
    auto strands = wavyStrands(300, 8);
    for (float& v : strands->addStrandChannel("_preview", 1.0f))
        v = 1.0f;
    // Strand 7 alone drops below 1, which keeps it from being chosen as a partner but not from
    // choosing one.
    strands->mutableStrandChannel("_preview")->at(7) = 0.2f;
    // Each call builds its own operator, so an equal pairing has been worked out again and is not
    // left over from an earlier run. The state is returned by value and can be compared after the
    // operator is gone.
    const auto pairingWith = [&](std::vector<optest::Setting> settings) {
        settings.push_back({"fraction", 1.0});
        settings.push_back({"radius", 1.5});
        const auto op = makeOperator("Tangle", settings);
        const auto out = evaluateOn(*op, strands, nullptr);
        return *pairingOf(*op, out);
    };
    const TangleState base = pairingWith({});
    for (const int32_t p : base.partner)
        EXPECT_NE(p, 7) << "a strand hidden from the preview is nobody's partner";
    EXPECT_NE(base.partner[7], -1) << "but picks one itself";
    // These four settings shape the pull only. spanRandom has to stay equal even when start goes
    // from 0.3 to 0.8, so it must hold the random draw itself, not the resulting place along the
    // strand.
    const std::vector<std::vector<optest::Setting>> pulls = {
        {{"strength", 0.2}}, {{"start", 0.8}}, {{"span", 0.1}}, {{"reach", 0.0}}};
    for (const auto& settings : pulls) {
        const TangleState other = pairingWith(settings);
        EXPECT_EQ(other.partner, base.partner) << settings[0].name;
        EXPECT_EQ(other.spanRandom, base.spanRandom) << settings[0].name;
    }
    // The seed does belong to the pairing, so changing it from the default 0 has to give other
    // partners; this also shows that the comparisons above can fail.
    EXPECT_NE(pairingWith({{"seed", 3LL}}).partner, base.partner);
}

// The planner reads the pairing from its own thread while the node evaluates.
TEST(ConcurrentTangleOp, HandsOutItsPairingWhileItEvaluates) {
    auto strands = wavyStrands(300, 8);
    const auto op = makeOperator("Tangle", {{"radius", 2.0}});
    // One run before the thread starts gives the planner an output to ask about; first stays alive
    // until the end, so its address cannot be reused by a later output.
    const auto first = evaluateOn(*op, strands, nullptr);
    std::atomic<bool> done{false};
    std::thread planner([&] {
        std::shared_ptr<const TangleState> state;
        while (!done.load()) {
            // Either answer is accepted, since later runs may replace the cached pairing. What
            // matters is that a state handed out is complete, with all 300 partners.
            if (tangleCachedState(*op, first, state)) {
                EXPECT_EQ(state->partner.size(), 300u);
            }
        }
    });
    for (int run = 0; run < 20; ++run)
        evaluateOn(*op, strands, nullptr);
    // Has to come before the join, because the planner loops until it sees the flag. The join in
    // turn has to come before op, first and done go out of scope, as the thread uses them by
    // reference.
    done = true;
    planner.join();
}

TEST(TangleOp, GivesTheSameResultAtAnyThreadCount) {
    auto strands = wavyStrands(3000, 8);
    const auto op = makeOperator("Tangle", {{"radius", 2.0}, {"reach", 0.0}});
    std::shared_ptr<const StrandSet> one;
    {
        // The inner block confines the single thread to the first run; the second one runs after
        // the scope has ended.
        const optest::ThreadCountScope threads(1);
        one = evaluateOn(*op, strands, nullptr);
    }
    // Copied before the second run, which may replace the pairing cached in the operator.
    const TangleState first = *pairingOf(*op, one);
    const auto all = evaluateOn(*op, strands, nullptr);
    // Compares addresses, not values: with the same input and settings, the second run must share
    // the points buffer of the first.
    EXPECT_EQ(one->points.get(), all->points.get());
    EXPECT_EQ(pairingOf(*op, all)->partner, first.partner);
    EvalContext context;
    // Here the input list has one entry that is empty, which must be reported as not connected.
    EXPECT_EQ(optest::thrownMessage([&] { op->evaluate(context, {PortValue{}}); }),
              "Tangle: strands input not connected");
}

} // namespace
} // namespace velloran
