/*
 * Checks the Bend node on strands whose result can be worked out by hand: the angle and its
 * limits, the start and end range, inputs that give no direction to bend in, per-strand
 * randomness, and the behaviour without a scalp. Most tests go through bent, which supplies a
 * square scalp with UVs. Setting start and end both to 0 turns a whole strand rigidly, which lets
 * a test read the applied angle straight off the strand's direction.
 */
#include "operators/BendOp.h"

#include "deformFixtures.h"
#include "operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::expectNear;
using optest::makeOperator;

// Radians in one degree, pi / 180.
constexpr float kDegree = 0.017453292f;

// The scalp context is local, so it lives just long enough for the evaluation and the result is
// returned after that.
std::shared_ptr<const StrandSet> bent(const std::vector<optest::Setting>& settings,
                                      std::shared_ptr<const StrandSet> input) {
    optest::ScalpContext scalp(optest::uvSquare());
    return optest::evaluateOn(*makeOperator("Bend", settings), std::move(input), &scalp.context);
}

// A strand of 5 points standing on the scalp's normal at (0.5, 0, 0.25), steps of 0.1.
std::shared_ptr<StrandSet> standing() {
    return optest::straightStrand({0.5f, 0, 0.25f}, {0, 1, 0}, 5, 0.1f, 0, 0.25f, 0.25f);
}

TEST(BendOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Bend",
        {{.name = "angle",
          .defaultValue = 30.0,
          .description = "Degrees the strands bend between start and end (mappable), never past "
                         "the direction; positive toward it (with the normal: away from the "
                         "scalp), negative away from it (down onto the scalp); 180 with start and "
                         "end 0 points them along it",
          .unit = "angle",
          .softMin = -180.0,
          .softMax = 180.0},
         {.name = "start",
          .defaultValue = 0.0,
          .description = "Where the bend starts along the length, 0 root to 1 tip",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "end",
          .defaultValue = 1.0,
          .description = "Where it ends: the strand turns evenly between start and end and holds "
                         "its shape past it",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "along",
          .defaultValue = std::string("normal"),
          .description = "normal: the scalp's normal at the root (never below the scalp's tangent "
                         "plane); tangent: the scalp's U direction (its UVs; without them the "
                         "direction below); direction: the direction below, laid onto the scalp at "
                         "the root (as a comb lays hair)",
          .choices = {"normal", "tangent", "direction"}},
         {.name = "direction",
          .defaultValue = Vec3f{1, 0, 0},
          .description = "The way strands bend (world space; or an expression giving a vector per "
                         "strand)",
          .showRule = {"along", {"tangent", "direction"}},
          .worldDirection = true},
         {.name = "randomness",
          .defaultValue = 0.0,
          .description = "Each strand's angle scaled down by up to this share, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
    // Entry 4 is direction, counting angle as 0; it must accept an expression that yields a
    // vector.
    EXPECT_TRUE(makeOperator("Bend")->paramSpecs()[4].vectorExpression);
}

TEST(BendOp, TurnsAStandingStrandRigidlyTowardUButNeverPastTheTangentPlane) {
    struct Case {
        double angle;
        float turned;
    };
    // 120 stops at 90, where the strand lies in the tangent plane. A strand standing exactly on
    // the normal has no side it already leans to, so -30 also tips it 30 degrees toward U.
    for (const Case c : {Case{30.0, 30.0f}, Case{120.0, 90.0f}, Case{-30.0, 30.0f}}) {
        const auto input = standing();
        const auto out = bent({{"angle", c.angle}, {"start", 0.0}, {"end", 0.0}}, input);
        const std::string what = "angle " + std::to_string(c.angle);
        // The heading leans from +y toward +x. At 30 degrees it is (0.5, 0.866, 0), so point 4,
        // 0.4 from the root, ends up 0.2 across and 0.346 up.
        const Vec3f heading{std::sin(c.turned * kDegree), std::cos(c.turned * kDegree), 0.0f};
        for (uint64_t k = 0; k < 5; ++k)
            expectNear(out->strandPoints(0)[k],
                       input->strandPoints(0)[0] + heading * (0.1f * static_cast<float>(k)),
                       what + " point " + std::to_string(k));
    }
}

TEST(BendOp, LeavesWhatItCannotBendAsItCame) {
    // Lying in the tangent plane along U: -45 toward the scalp stops at the plane at once.
    const auto flat = optest::straightStrand({0.5f, 0, 0.25f}, {1, 0, 0}, 4, 0.1f, 0);
    const auto down = bent({{"angle", -45.0}}, flat);
    // Along the target in tangent mode: no way to turn.
    const auto along = bent({{"angle", 45.0}, {"along", std::string("tangent")}}, flat);
    // The direction along the normal gives no way to comb.
    const auto combed =
        bent({{"along", std::string("direction")}, {"direction", Vec3f{0, 2, 0}}}, standing());
    // A strand whose tip lies on its root.
    auto loop = std::make_shared<StrandSet>();
    // The first and last points coincide, so the strand encloses a loop and has no root-to-tip
    // direction.
    loop->addStrand(3, {{0.5f, 0, 0.25f}, {0.6f, 0.1f, 0.25f}, {0.5f, 0, 0.25f}}, {},
                    {0, 0.25f, 0.25f});
    const auto looped = bent({{"angle", 45.0}}, loop);
    EXPECT_TRUE(optest::samePoints(*down, *flat, 0));
    EXPECT_TRUE(optest::samePoints(*along, *flat, 0));
    EXPECT_TRUE(optest::samePoints(*combed, *standing(), 0));
    EXPECT_TRUE(optest::samePoints(*looped, *loop, 0));
    const auto input = optest::deformFixture();
    // Here the very same strand set must come back, whereas the cases above only ask for equal
    // points.
    EXPECT_EQ(bent({{"angle", 0.0}}, input), input);
}

TEST(BendOp, StartEqualToEndKinksTheStrandThere) {
    // The middle, 0.5, falls on point 2 of 5. The segment from point 1 to 2 ends there and is
    // already turned in full; only the first segment, ending at 0.25, stays upright.
    const auto out = bent({{"angle", 30.0}, {"start", 0.5}, {"end", 0.5}}, standing());
    const std::vector<float> lengths = optest::segmentLengths(*out, 0);
    const Vec3f* p = out->strandPoints(0);
    expectNear(normalized(p[1] - p[0]), {0, 1, 0}, "before the middle");
    for (uint64_t k = 2; k < 5; ++k)
        expectNear(normalized(p[k] - p[k - 1]), {std::sin(30 * kDegree), std::cos(30 * kDegree), 0},
                   "segment " + std::to_string(k));
}

TEST(BendOp, KeepsLengthsRootsAndEverythingButThePoints) {
    const auto input = optest::deformFixture();
    // Runs the three target modes over the same bend, since each picks its direction differently
    // but all must only rotate segments.
    for (const char* along : {"normal", "tangent", "direction"}) {
        const auto out = bent({{"angle", 70.0},
                               {"start", 0.1},
                               {"end", 0.7},
                               {"along", std::string(along)},
                               {"direction", Vec3f{0.3f, 0.2f, 1.0f}}},
                              input);
        for (uint64_t s = 0; s < input->strandCount(); ++s) {
            EXPECT_EQ(out->strandPoints(s)[0], input->strandPoints(s)[0]) << along << " " << s;
            const auto before = optest::segmentLengths(*input, s);
            const auto after = optest::segmentLengths(*out, s);
            // The tolerance is a share of the segment's length, so short and long segments are
            // held to the same precision.
            for (std::size_t k = 0; k < before.size(); ++k)
                EXPECT_NEAR(after[k], before[k], 1e-5f * before[k])
                    << along << " " << s << " " << k;
        }
        // Guards against passing for the wrong reason: a node that did nothing would keep lengths
        // and roots too.
        EXPECT_FALSE(optest::samePoints(*out, *input, 3)) << along;
        // Equal data pointers mean these arrays are shared with the input, so only the points were
        // replaced.
        EXPECT_EQ(out->ids.get().data(), input->ids.get().data());
        EXPECT_EQ(out->roots.get().data(), input->roots.get().data());
        EXPECT_EQ(out->widths.get().data(), input->widths.get().data());
        EXPECT_EQ(out->strandChannels.at("tone").values.get().data(),
                  input->strandChannels.at("tone").values.get().data());
    }
}

TEST(BendOp, RandomnessScalesEachAngleByAStableFactorInZeroToOne) {
    // Forty strands with the same shape and different ids, so any difference in their angles comes
    // from the id and the seed.
    auto input = std::make_shared<StrandSet>();
    for (uint64_t id = 1; id <= 40; ++id)
        input->addStrand(id * 977, {{0.5f, 0, 0.25f}, {0.5f, 0.1f, 0.25f}, {0.5f, 0.2f, 0.25f}}, {},
                         {0, 0.25f, 0.25f});
    const std::vector<optest::Setting> settings = {
        {"angle", 30.0}, {"start", 0.0}, {"end", 0.0}, {"randomness", 1.0}, {"seed", 9LL}};
    const auto out = bent(settings, input);
    const auto again = bent(settings, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s) {
        // The strand turns as one piece, so the line from the root to its last point has the
        // applied angle.
        const Vec3f d = normalized(out->strandPoints(s)[2] - out->strandPoints(s)[0]);
        // d.y is the cosine of the angle to the normal. Rounding can push it slightly past 1,
        // where acos would return NaN, hence the clamp.
        const float turned = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / kDegree;
        // Repeats the node's own draw, including its salt, so changing the salt or the hash there
        // fails this test. A draw of 0.25 gives a factor of 0.75, which turns the 30 degrees into
        // 22.5.
        const float factor =
            1.0f - unitFloat(hashCombine(input->ids.get()[s], uint64_t{9} ^ 0xbe4d));
        EXPECT_GT(turned, 0.0f) << s;
        // The small slack absorbs rounding in acos, since a factor near 1 comes right up to 30.
        EXPECT_LE(turned, 30.0f + 1e-3f) << s;
        EXPECT_NEAR(turned, 30.0f * factor, 2e-3f) << s;
        EXPECT_TRUE(optest::samePoints(*out, *again, s)) << s;
    }
}

TEST(BendOp, WithoutAScalpBendsAboutEachStrandsOwnFirstSegment) {
    const auto input = standing();
    // No context is passed, so there is no scalp and no UVs: tangent mode has to fall back to the
    // direction parameter.
    const auto out = optest::evaluateOn(*makeOperator("Bend", {{"angle", 30.0},
                                                               {"start", 0.0},
                                                               {"end", 0.0},
                                                               {"along", std::string("tangent")},
                                                               {"direction", Vec3f{0, 0, 1}}}),
                                        input);
    // Normal (0, 1, 0) from the first segment, u the direction laid across it: +z.
    expectNear(normalized(out->strandPoints(0)[4] - out->strandPoints(0)[0]),
               {0, std::cos(30 * kDegree), std::sin(30 * kDegree)}, "toward +z");
}

TEST(BendOp, NeedsStrands) {
    // Calls evaluate directly with an empty input list, because the fixtures' evaluators take a
    // strand set to pass in.
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("Bend")->evaluate(context, {});
              }),
              "Bend: strands input not connected");
}

} // namespace
} // namespace velloran
