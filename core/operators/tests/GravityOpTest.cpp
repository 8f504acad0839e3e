/*
 * Runs the Gravity operator and checks how strands bend toward a direction that comes from a
 * parameter or from paint on the scalp. drooped does one run with a scalp in the context, a plain
 * square unless the test passes another, and paintedSquare supplies one with a uniform "dir" color
 * set. Most tests set stiffness to 0, which removes the resistance along the whole strand, so that
 * only direction and strength decide the outcome.
 */
#include "operators/GravityOp.h"

#include "deformFixtures.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

std::shared_ptr<const StrandSet>
drooped(const std::vector<optest::Setting>& settings, std::shared_ptr<const StrandSet> input,
        std::shared_ptr<const ScalpMesh> scalp = optest::uvSquare()) {
    // Holds the scalp for the length of the call; the evaluation gets a pointer into it, so it has
    // to outlive that call.
    optest::ScalpContext context(std::move(scalp));
    return optest::evaluateOn(*makeOperator("Gravity", settings), std::move(input),
                              &context.context);
}

std::shared_ptr<const ScalpMesh> paintedSquare(ScalpMesh::Color color) {
    auto scalp = std::make_shared<ScalpMesh>(*optest::uvSquare());
    // The same color in all six entries, so the direction read does not depend on where a strand's
    // root lies.
    scalp->setColorSet("dir", std::vector<ScalpMesh::Color>(6, color));
    return scalp;
}

TEST(GravityOp, DeclaresItsParameterTable) {
    // Fully stiff at the root, down to half at a quarter of the length and level from there to the
    // tip.
    Ramp profile;
    profile.keys = {{0.0f, 1.0f}, {0.25f, 0.5f}, {1.0f, 0.5f}};
    optest::expectParamSpecs(
        "Gravity",
        {{.name = "strength",
          .defaultValue = 1.0,
          .description = "How far strands bend under their weight (mappable): 0 none, 1 hanging, "
                         "more heavier",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "direction",
          .defaultValue = Vec3f{0, -1, 0},
          .description = "Gravity's direction (world space; or an expression giving a vector per "
                         "strand)",
          .worldDirection = true},
         {.name = "directionColorSet",
          .defaultValue = std::string(),
          .description = "Scalp color set holding a painted direction per root (RGB 0-1 = XYZ "
                         "-1..1; empty: none)"},
         {.name = "stiffness",
          .defaultValue = 1.0,
          .description = "Bend stiffness: how much strands resist bending, 0-1, times "
                         "stiffnessProfile (1 there: not at all)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "stiffnessProfile",
          .defaultValue = profile,
          .description = "Stiffness along the length, root to tip (1 at the root: strands leave "
                         "the scalp in their own direction)"}});
}

TEST(GravityOp, KeepsSegmentLengthsAndRootsWhileStrandsDroop) {
    const auto input = optest::deformFixture();
    const auto out = drooped({{"strength", 2.0}, {"stiffness", 0.3}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s) {
        EXPECT_EQ(out->strandPoints(s)[0], input->strandPoints(s)[0]) << s;
        const auto before = optest::segmentLengths(*input, s);
        const auto after = optest::segmentLengths(*out, s);
        // The tolerance scales with the segment, so short segments are held to the same relative
        // accuracy as long ones.
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_NEAR(after[k], before[k], 1e-5f * before[k]) << s << " " << k;
    }
    // The tip of the long strand came down.
    EXPECT_LT(out->strandPoints(3)[8].y, input->strandPoints(3)[8].y - 0.1f);
    // Equal addresses, not just equal values: the result shares the input's ids and widths, as
    // only the points change.
    EXPECT_EQ(out->ids.get().data(), input->ids.get().data());
    EXPECT_EQ(out->widths.get().data(), input->widths.get().data());
}

TEST(GravityOp, FullStiffnessOrNoStrengthLeavesStrandsWhereTheyAre) {
    const auto input = optest::deformFixture();
    // Each case blocks the bending in one way. Full stiffness needs a profile of 1 as well,
    // because the default profile would halve it beyond the root. The other two set stiffness to
    // 0, so only the missing strength or the zero direction can be what holds the strand still.
    const std::vector<std::vector<optest::Setting>> settings = {
        {{"stiffness", 1.0}, {"stiffnessProfile", Ramp(1.0f)}},
        {{"strength", 0.0}, {"stiffness", 0.0}},
        {{"direction", Vec3f{0, 0, 0}}, {"stiffness", 0.0}}};
    for (std::size_t c = 0; c < settings.size(); ++c) {
        const auto out = drooped(settings[c], input);
        for (uint64_t s = 0; s < input->strandCount(); ++s)
            for (uint64_t k = 0; k < input->strandPointCount(s); ++k) {
                EXPECT_NEAR(out->strandPoints(s)[k].x, input->strandPoints(s)[k].x, 1e-6f) << c;
                EXPECT_NEAR(out->strandPoints(s)[k].y, input->strandPoints(s)[k].y, 1e-6f) << c;
                EXPECT_NEAR(out->strandPoints(s)[k].z, input->strandPoints(s)[k].z, 1e-6f) << c;
            }
    }
}

TEST(GravityOp, AStrandAgainstGravityTurnsAboutAPerpendicular) {
    // The strand points exactly against the default gravity, so the cross product of the two is
    // zero and gives no axis to turn about. A fallback axis is needed, or the strand would stay
    // upright.
    const auto input = optest::straightStrand({0.5f, 0, 0.25f}, {0, 1, 0}, 6, 0.1f, 0);
    const auto out = drooped({{"stiffness", 0.0}}, input);
    // anyPerpendicular((0, 1, 0)) is (0, 0, -1): turning about it tips +y toward +x.
    const Vec3f tip = out->strandPoints(0)[5] - out->strandPoints(0)[0];
    EXPECT_GT(tip.x, 0.05f);
    // Exactly 0, as a turn about the z axis keeps the strand in its plane.
    EXPECT_EQ(tip.z, 0.0f);
    // Already hanging along gravity: nothing turns.
    const auto hanging = optest::straightStrand({0.5f, 0, 0.25f}, {0, -1, 0}, 6, 0.1f, 0);
    // The cross product is zero here too, but the angle is already 0, so the fallback axis must
    // not move the strand.
    const auto still = drooped({{"stiffness", 0.0}}, hanging);
    for (uint64_t k = 0; k < 6; ++k)
        EXPECT_NEAR(still->strandPoints(0)[k].x, 0.5f, 1e-6f) << k;
}

TEST(GravityOp, APaintedDirectionWinsUnlessItIsGrey) {
    const auto input = optest::straightStrand({0.5f, 0, 0.25f}, {0, 1, 0}, 6, 0.1f, 0);
    // The direction parameter points along +z, away from the painted +x, so the tip shows which of
    // the two was used.
    const std::vector<optest::Setting> settings = {{"stiffness", 0.0},
                                                   {"directionColorSet", std::string("dir")},
                                                   {"direction", Vec3f{0, 0, 1}}};
    const auto plain = drooped({{"stiffness", 0.0}, {"direction", Vec3f{0, 0, 1}}}, input);
    // Colors map from 0..1 to -1..1, so grey 0.5 becomes the zero vector, which is no direction,
    // and the parameter applies.
    const auto grey = drooped(settings, input, paintedSquare({0.5f, 0.5f, 0.5f, 1.0f}));
    // (1, 0.5, 0.5) becomes (1, 0, 0). The tip then has no z, so paint replaces the parameter and
    // is not mixed with it.
    const auto painted = drooped(settings, input, paintedSquare({1.0f, 0.5f, 0.5f, 1.0f}));
    // The default square stands for a scalp without the named color set; the run falls back to the
    // parameter and does not fail.
    const auto missing = drooped(settings, input);
    EXPECT_TRUE(optest::samePoints(*grey, *plain, 0));
    EXPECT_TRUE(optest::samePoints(*missing, *plain, 0));
    const Vec3f tip = painted->strandPoints(0)[5] - painted->strandPoints(0)[0];
    EXPECT_GT(tip.x, 0.1f) << "toward the painted +x";
    EXPECT_NEAR(tip.z, 0.0f, 1e-6f);
}

TEST(GravityOp, ARepaintedDirectionChangesTheContextHash) {
    auto op = makeOperator("Gravity", {{"directionColorSet", std::string("dir")}});
    // Both contexts meet the same operator with the same settings, so only the hash can tell the
    // two paints apart.
    optest::ScalpContext a(paintedSquare({1.0f, 0.5f, 0.5f, 1.0f}));
    optest::ScalpContext b(paintedSquare({0.5f, 1.0f, 0.5f, 1.0f}));
    optest::ScalpContext none(nullptr);
    EXPECT_NE(op->contextHash(a.context), op->contextHash(b.context));
    EXPECT_EQ(op->contextHash(none.context), 0u);
    // Without a color set name the paint is not read, so it must not affect the hash even when the
    // scalp has some.
    EXPECT_EQ(makeOperator("Gravity")->contextHash(a.context), 0u);
}

TEST(GravityOp, NeedsStrands) {
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("Gravity")->evaluate(context, {});
              }),
              "Gravity: strands input not connected");
}

} // namespace
} // namespace velloran
