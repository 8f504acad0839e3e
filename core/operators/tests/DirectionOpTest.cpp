/*
 * Runs the Direction operator on small strand sets and compares the points that come out with
 * those that went in. The settings go through `aimed`, which evaluates a fresh operator over a
 * square scalp, and `heading` then reduces a strand to the unit vector of its first segment. The
 * expected values rest on that scalp having its normal along +y and its U direction along +x.
 * Pointer comparisons tell apart a result that is the input itself from a new set with equal
 * points.
 */
#include "operators/DirectionOp.h"

#include "deformFixtures.h"
#include "operatorFixtures.h"
#include "operators/deform/strandRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::makeOperator;

// Radians per degree: multiply to go from degrees to radians, divide to turn an `acos` or `atan2`
// result back into degrees.
constexpr float kDegree = 0.017453292f;

// With `withScalp` false the context is still passed on, but its scalp is null. Callers hand over
// a copy of their `shared_ptr`, so they can still compare the result with the input by pointer.
std::shared_ptr<const StrandSet> aimed(const std::vector<optest::Setting>& settings,
                                       std::shared_ptr<const StrandSet> input,
                                       bool withScalp = true) {
    optest::ScalpContext scalp(withScalp ? optest::uvSquare() : nullptr);
    return optest::evaluateOn(*makeOperator("Direction", settings), std::move(input),
                              &scalp.context);
}

// Needs a strand with at least two points that don't coincide, since the difference of the first
// two is normalized.
Vec3f heading(const StrandSet& strands, uint64_t s) {
    return normalized(strands.strandPoints(s)[1] - strands.strandPoints(s)[0]);
}

// Inclination, roll and strength carry only soft limits, so values beyond them can still arrive,
// as strength 2 does further down. The two random amounts have a hard minimum of 0 because they
// are sizes of a range on both sides.
TEST(DirectionOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Direction",
        {{.name = "inclination",
          .defaultValue = 45.0,
          .description = "Degrees from the scalp's normal at the root: 0 straight out, 90 flat "
                         "along the scalp (mappable)",
          .unit = "angle",
          .softMin = 0.0,
          .softMax = 90.0},
         {.name = "roll",
          .defaultValue = 0.0,
          .description = "Degrees around the normal from where roll 0 points (along) (mappable)",
          .unit = "angle",
          .softMin = -180.0,
          .softMax = 180.0},
         {.name = "strength",
          .defaultValue = 1.0,
          .description = "How far each strand turns to its direction, 0-1: that share of the "
                         "turn (mappable)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "along",
          .defaultValue = std::string("tangent"),
          .description = "Where roll 0 points: tangent: the scalp's U direction (its UVs; without "
                         "them the direction below); direction: the direction below, laid onto "
                         "the scalp",
          .choices = {"tangent", "direction"}},
         {.name = "direction",
          .defaultValue = Vec3f{0, -1, 0},
          .description = "Where roll 0 points (world space), laid onto the scalp at each root",
          .worldDirection = true},
         {.name = "inclinationRandom",
          .defaultValue = 0.0,
          .description = "Up to this many degrees more or less inclination per strand",
          .unit = "angle",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 45.0,
          .group = "Random"},
         {.name = "rollRandom",
          .defaultValue = 0.0,
          .description = "Up to this many degrees more or less roll per strand",
          .unit = "angle",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 180.0,
          .group = "Random"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Random"}});
}

// For inclination i and roll r the expected heading is (sin i cos r, cos i, sin i sin r), with +y
// as the normal and +x as roll 0.
TEST(DirectionOp, PointsTheFirstSegmentByInclinationAndRollKeepingTheShape) {
    const auto input = optest::deformFixture();
    struct Case {
        double inclination;
        double roll;
        Vec3f heading;
    };
    // In the first case the roll of 70 must make no difference, because at inclination 0 the
    // heading lies on the axis that roll turns about. In the last, 45 degrees gives about (0.707,
    // 0.707, 0).
    const Case cases[] = {
        {0.0, 70.0, {0, 1, 0}},
        {90.0, 0.0, {1, 0, 0}},
        {90.0, 90.0, {0, 0, 1}},
        {45.0, 0.0, {std::sin(45 * kDegree), std::cos(45 * kDegree), 0}},
    };
    for (const Case& c : cases) {
        const auto out = aimed({{"inclination", c.inclination}, {"roll", c.roll}}, input);
        // Strand 0 is not held to these headings; the loop begins at strand 1.
        for (uint64_t s = 1; s < input->strandCount(); ++s) {
            const Vec3f h = heading(*out, s);
            EXPECT_NEAR(h.x, c.heading.x, 1e-5f) << c.inclination << " " << c.roll << " " << s;
            EXPECT_NEAR(h.y, c.heading.y, 1e-5f) << c.inclination << " " << c.roll << " " << s;
            EXPECT_NEAR(h.z, c.heading.z, 1e-5f) << c.inclination << " " << c.roll << " " << s;
            // The turn pivots on the root, so the root is compared exactly and not within a
            // tolerance.
            EXPECT_EQ(out->strandPoints(s)[0], input->strandPoints(s)[0]);
            const auto before = optest::segmentLengths(*input, s);
            const auto after = optest::segmentLengths(*out, s);
            // The tolerance scales with the segment: a length of 0.1 may differ by 1e-6. A rigid
            // turn of the whole strand keeps each length.
            for (std::size_t k = 0; k < before.size(); ++k)
                EXPECT_NEAR(after[k], before[k], 1e-5f * before[k]) << s << " " << k;
        }
    }
}

TEST(DirectionOp, StrengthIsAShareOfTheTurnCappedAtOne) {
    const auto input = optest::deformFixture();
    // Compares pointers: at strength 0 the operator hands back the input set itself, not a copy.
    EXPECT_EQ(aimed({{"strength", 0.0}}, input), input);
    const auto full = aimed({{"strength", 1.0}}, input);
    const auto over = aimed({{"strength", 2.0}}, input);
    // Inclination 0 makes the target +y, so the angle still left to turn is simply `acos` of the
    // heading's y.
    const auto half = aimed({{"strength", 0.5}, {"inclination", 0.0}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s)
        EXPECT_TRUE(optest::samePoints(*full, *over, s)) << s;
    const Vec3f before = heading(*input, 3);
    const Vec3f after = heading(*half, 3);
    // Half strength leaves half the angle: a strand 60 degrees from the normal should end 30
    // degrees from it. `acos` magnifies rounding when y is near 1, which the 1e-4 leaves room for.
    EXPECT_NEAR(std::acos(after.y), 0.5f * std::acos(before.y), 1e-4f);
}

// Opposite vectors have a zero cross product and so define no turning axis. The operator has to
// pick one itself, and a half turn about it must still end on +y.
TEST(DirectionOp, AStrandAimedExactlyAwayTurnsAllTheWay) {
    const auto down = optest::straightStrand({0.5f, 0, 0.25f}, {0, -1, 0}, 4, 0.1f, 0);
    const auto out = aimed({{"inclination", 0.0}}, down);
    const Vec3f h = heading(*out, 0);
    EXPECT_NEAR(h.y, 1.0f, 1e-5f);
}

TEST(DirectionOp, WithoutAScalpOrOffItNothingMoves) {
    const auto input = optest::deformFixture();
    const auto out = aimed({}, input, false);
    // Unlike strength 0, a missing scalp gives a new set whose points equal the input's.
    EXPECT_NE(out, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s)
        EXPECT_TRUE(optest::samePoints(*out, *input, s)) << s;
    const auto off = optest::straightStrand({3, 0, 3}, {1, 0, 0}, 4, 0.1f, -1);
    EXPECT_TRUE(optest::samePoints(*aimed({}, off), *off, 0));
}

// All 30 strands share the same root and the same upright segment, so only their ids can make the
// results differ. The ids are multiples of 131, which keeps them distinct from the strand indices.
TEST(DirectionOp, RandomOffsetsComeFromTwoStreamsPerStrand) {
    auto input = std::make_shared<StrandSet>();
    for (uint64_t id = 1; id <= 30; ++id)
        input->addStrand(id * 131, {{0.5f, 0, 0.25f}, {0.5f, 0.1f, 0.25f}}, {}, {0, 0.25f, 0.25f});
    const auto inclined = aimed({{"inclinationRandom", 10.0}, {"seed", 4LL}}, input);
    // At inclination 90 the heading lies flat in the xz plane, where `atan2` can read the roll
    // directly.
    const auto rolled = aimed({{"inclination", 90.0}, {"rollRandom", 10.0}, {"seed", 4LL}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s) {
        const uint64_t id = input->ids.get()[s];
        // Takes off the default inclination of 45, leaving the random part. A random value of -0.3
        // gives an offset of -3 degrees, so an inclination of 42.
        const float offset = std::acos(heading(*inclined, s).y) / kDegree - 45.0f;
        EXPECT_GE(offset, -10.0f - 1e-3f) << s;
        EXPECT_LT(offset, 10.0f + 1e-3f) << s;
        // The last argument selects the stream: 0 for inclination, 1 for roll. Changing the
        // constant, the stream numbers or the use of the id would give existing grooms other
        // offsets.
        EXPECT_NEAR(offset, strandRandom(id, 4, 0xd12ec7, 0) * 10.0f, 1e-3f) << s;
        const Vec3f h = heading(*rolled, s);
        // Roll turns from u (+x) toward across (u x normal = +z).
        EXPECT_NEAR(std::atan2(h.z, h.x) / kDegree, strandRandom(id, 4, 0xd12ec7, 1) * 10.0f, 1e-3f)
            << s;
    }
}

// Calls `evaluate` directly with an empty input list, since `aimed` would supply strands.
TEST(DirectionOp, NeedsStrands) {
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("Direction")->evaluate(context, {});
              }),
              "Direction: strands input not connected");
}

} // namespace
} // namespace velloran
