/*
 * Runs the Displace operator on strand sets over a square scalp whose normal is +y and measures
 * how far each point moved. Settings, and optionally a distance field, go through `displaced`; the
 * tests then subtract input positions from output positions. Between them they cover the root that
 * stays put, the choice between normal and direction, and the product of distance, field and
 * profile.
 */
#include "operators/DisplaceOp.h"

#include "deformFixtures.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

// The field is attached after the numeric settings and multiplies the numeric distance; when it is
// null the number acts alone.
std::shared_ptr<const StrandSet> displaced(const std::vector<optest::Setting>& settings,
                                           std::shared_ptr<const StrandSet> input,
                                           std::shared_ptr<const FieldValue> distance = nullptr) {
    optest::ScalpContext scalp(optest::uvSquare());
    auto op = makeOperator("Displace", settings);
    if (distance)
        op->params().setField("distance", distance);
    return optest::evaluateOn(*op, std::move(input), &scalp.context);
}

TEST(DisplaceOp, DeclaresItsParameterTable) {
    Ramp profile;
    // The default ramp rises from 0 at the root to full distance at a fifth of the length and
    // stays there, so the base of a strand bends gradually.
    profile.keys = {{0.0f, 0.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}};
    optest::expectParamSpecs(
        "Displace",
        {{.name = "distance",
          .defaultValue = 0.1,
          .description = "How far each point moves, scene units (mappable, per point; negative: "
                         "the other way)",
          .unit = "length",
          .softMin = -1.0,
          .softMax = 1.0},
         {.name = "profile",
          .defaultValue = profile,
          .description = "Distance along the length, root to tip"},
         {.name = "along",
          .defaultValue = std::string("normal"),
          .description = "normal: along the scalp's normal at the root; direction: along "
                         "`direction`",
          .choices = {"normal", "direction"}},
         {.name = "direction",
          .defaultValue = Vec3f{0, 1, 0},
          .description = "The way strands move (world space; unrooted strands too; or an "
                         "expression giving a vector per strand)",
          .worldDirection = true}});
}

TEST(DisplaceOp, MovesPointsAlongTheNormalByTheProfileAndNeverTheRoot) {
    const auto input = optest::deformFixture();
    const auto out = displaced({{"distance", 0.5}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s) {
        const uint64_t n = input->strandPointCount(s);
        for (uint64_t k = 0; k < n; ++k) {
            const Vec3f moved = out->strandPoints(s)[k] - input->strandPoints(s)[k];
            // Position along the strand goes by point index, not by arc length; the guard avoids
            // dividing by zero for a single point.
            const float t = n < 2 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
            // -1 marks points inside the ramp, which are only required to move upward. With 11
            // points, k = 1 has t = 0.1 and gets the mark, while k = 2 has t = 0.2 and must move
            // the full 0.5.
            const float share = k == 0 ? 0.0f : (t >= 0.2f ? 1.0f : -1.0f);
            EXPECT_EQ(moved.x, 0.0f) << s << " " << k;
            if (share >= 0.0f)
                EXPECT_NEAR(moved.y, 0.5f * share, 1e-6f) << s << " " << k;
            else
                EXPECT_GT(moved.y, 0.0f) << s << " " << k;
        }
    }
    // Equal data pointers show that ids and roots are shared with the input and not copied; only
    // positions change.
    EXPECT_EQ(out->ids.get().data(), input->ids.get().data());
    EXPECT_EQ(out->roots.get().data(), input->roots.get().data());
}

TEST(DisplaceOp, FallsBackToTheDirectionOffTheScalpAndStaysStillWithoutOne) {
    const auto offScalp = optest::straightStrand({3, 0, 3}, {0, 1, 0}, 6, 0.1f, -1);
    const auto along = displaced({{"distance", 0.5}, {"direction", Vec3f{0, 0, 2}}}, offScalp);
    // The direction has length 2, yet the tip moves 0.5 and not 1, so only its orientation counts.
    EXPECT_NEAR(along->strandPoints(0)[5].z - 3.0f, 0.5f, 1e-6f);
    // A vector of length 1e-7 is too short to yield a direction, so the default distance of 0.1
    // moves nothing.
    const auto still = displaced(
        {{"along", std::string("direction")}, {"direction", Vec3f{0, 1e-7f, 0}}}, offScalp);
    EXPECT_TRUE(optest::samePoints(*still, *offScalp, 0));
    // Any other text acts as normal; a negative distance moves the other way.
    const auto onScalp = optest::straightStrand({0.5f, 0, 0.25f}, {1, 0, 0}, 6, 0.1f, 0);
    const auto against = displaced(
        {{"along", std::string("")}, {"distance", -0.25}, {"direction", Vec3f{1, 0, 0}}}, onScalp);
    EXPECT_NEAR(against->strandPoints(0)[5].y, -0.25f, 1e-6f);
}

// Off the scalp, the default normal mode falls back to the default direction +y. Point 3 therefore
// ends at y = 0.5 + 0.03 = 0.53.
TEST(DisplaceOp, ReadsAPerPointDistance) {
    const auto input = optest::straightStrand({3, 0, 3}, {1, 0, 0}, 5, 0.1f, -1);
    // 0.5 + strand / 1 + point / 100 at every point, times the distance 1, profile 1.
    const auto out = displaced({{"distance", 1.0}, {"profile", Ramp(1.0f)}}, input,
                               std::make_shared<optest::IndexField>(1.0f, true, true));
    for (uint64_t k = 1; k < 5; ++k)
        EXPECT_NEAR(out->strandPoints(0)[k].y, 0.5f + static_cast<float>(k) / 100.0f, 1e-6f) << k;
    // The root stays at 0 although both the profile and the field are nonzero there.
    EXPECT_EQ(out->strandPoints(0)[0].y, 0.0f);
}

TEST(DisplaceOp, NeedsStrands) {
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("Displace")->evaluate(context, {});
              }),
              "Displace: strands input not connected");
}

} // namespace
} // namespace velloran
