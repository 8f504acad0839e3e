/*
 * Checks the Transform operator in its two spaces: about each strand's own root in the root's
 * frame, and about one pivot in world axes. Every evaluation except the one for missing input goes
 * through transformed, which supplies a square scalp so that root frames exist. The expected
 * positions are worked out by hand from the input points. Further tests pin the random scale to
 * the strandRandom draw behind it, and require that a transform which changes nothing hands its
 * input on.
 */
#include "operators/TransformOp.h"

#include "deformFixtures.h"
#include "operatorFixtures.h"
#include "operators/deform/strandRandom.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::expectNear;
using optest::makeOperator;

// Strand space needs the scalp to build its root frames. World space gets the same context, so the
// tests differ only in their settings.
std::shared_ptr<const StrandSet> transformed(const std::vector<optest::Setting>& settings,
                                             std::shared_ptr<const StrandSet> input) {
    optest::ScalpContext scalp(optest::uvSquare());
    return optest::evaluateOn(*makeOperator("Transform", settings), std::move(input),
                              &scalp.context);
}

TEST(TransformOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Transform",
        {{.name = "space",
          .defaultValue = std::string("strand"),
          .description = "strand: each strand about its own root, in its root's frame (x along "
                         "the scalp's U, y its normal, z across); world: the whole set about the "
                         "pivot, in world axes",
          .choices = {"strand", "world"}},
         {.name = "translate",
          .defaultValue = Vec3f{},
          .description = "Move, scene units: along the root's frame (strand) or world axes (world)",
          .unit = "length"},
         {.name = "rotate",
          .defaultValue = Vec3f{},
          .description = "Turn, degrees about x, then y, then z: the root's frame's axes (strand) "
                         "or the world's through the pivot (world)"},
         {.name = "scale",
          .defaultValue = 1.0,
          .description = "Uniform scale about the root (strand) or the pivot (world) (mappable)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "pivot",
          .defaultValue = Vec3f{},
          .description = "World: the point the set turns and scales about",
          .unit = "length",
          .showRule = {"space", {"world"}},
          .worldDirection = true},
         {.name = "translateRandom",
          .defaultValue = Vec3f{},
          .description = "Up to this much more or less move per strand, per axis, scene units",
          .unit = "length",
          .group = "Random"},
         {.name = "rotateRandom",
          .defaultValue = Vec3f{},
          .description = "Up to this many degrees more or less turn per strand, per axis",
          .group = "Random"},
         {.name = "scaleRandom",
          .defaultValue = 0.0,
          .description = "Each strand's scale up to this share more or less, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Random"}});
}

TEST(TransformOp, WorldRotationTurnsEveryPointAboutThePivot) {
    const auto input = optest::deformFixture();
    // With the pivot left at the origin, 90 degrees about y takes (x, y, z) to (z, y, -x). For
    // example (1, 2, 0) goes to (0, 2, -1), which fixes the direction of the turn as well as its
    // size.
    const auto out =
        transformed({{"space", std::string("world")}, {"rotate", Vec3f{0, 90, 0}}}, input);
    for (uint64_t j = 0; j < input->pointCount(); ++j) {
        const Vec3f p = input->points.get()[j];
        expectNear(out->points.get()[j], {p.z, p.y, -p.x}, "point " + std::to_string(j));
    }
}

TEST(TransformOp, StrandSpaceMovesAlongTheRootFrameAndScalesAboutTheRoot) {
    const auto input = optest::deformFixture();
    // The square's normal is +y, so moving along the frame's y axis is the same as adding (0, 1,
    // 0) in world axes.
    const auto moved = transformed({{"translate", Vec3f{0, 1, 0}}}, input);
    // Scale 0 pulls every point onto its root, yet the full 0.5 of the move remains. That fixes
    // the order: scaling comes first and the move is not scaled.
    const auto collapsed = transformed({{"scale", 0.0}, {"translate", Vec3f{0, 0, 0.5f}}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s)
        for (uint64_t k = 0; k < input->strandPointCount(s); ++k) {
            const std::string what = std::to_string(s) + " " + std::to_string(k);
            expectNear(moved->strandPoints(s)[k], input->strandPoints(s)[k] + Vec3f{0, 1, 0}, what);
            // across = u x normal = +z on the square.
            expectNear(collapsed->strandPoints(s)[k], input->strandPoints(s)[0] + Vec3f{0, 0, 0.5f},
                       what);
        }
}

TEST(TransformOp, ScaleRandomGivesEachStrandAFactorInZeroToTwo) {
    auto input = std::make_shared<StrandSet>();
    // Each strand is one unit tall and starts at y = 0, so after scaling about the root the tip's
    // y is the scale factor itself.
    for (uint64_t id = 1; id <= 50; ++id)
        input->addStrand(id * 313, {{0.5f, 0, 0.25f}, {0.5f, 1, 0.25f}}, {}, {0, 0.25f, 0.25f});
    const auto out = transformed({{"scaleRandom", 1.0}, {"seed", 3LL}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s) {
        const float factor = out->strandPoints(s)[1].y;
        // The lower end is included and the upper one is not, because the draw runs from -1 up to
        // but not including 1 and is added to 1.
        EXPECT_GE(factor, 0.0f) << s;
        EXPECT_LT(factor, 2.0f) << s;
        // Recomputes the factor from the strand's id and the seed. The last two arguments have to
        // match those the operator draws with, so changing them there alters every existing
        // groom's random scale and fails here.
        EXPECT_NEAR(factor, 1.0f + strandRandom(input->ids.get()[s], 3, 0x7a45f0, 6), 1e-5f) << s;
    }
}

TEST(TransformOp, DefaultsPassTheInputOnAndZeroRandomVectorsDrawNothing) {
    const auto input = optest::deformFixture();
    // The same object has to come back, not a copy with equal points.
    EXPECT_EQ(transformed({}, input), input);
    // The seeds differ while all random amounts are zero. Equal results show that the seed has no
    // effect until a random range is set.
    const auto a = transformed({{"translate", Vec3f{0.1f, 0, 0}}, {"seed", 1LL}}, input);
    const auto b = transformed({{"translate", Vec3f{0.1f, 0, 0}}, {"seed", 2LL}}, input);
    for (uint64_t s = 0; s < input->strandCount(); ++s)
        EXPECT_TRUE(optest::samePoints(*a, *b, s)) << s;
    // Compares addresses and not contents: only the points change, so ids and roots should go on
    // sharing the input's storage.
    EXPECT_EQ(a->ids.get().data(), input->ids.get().data());
    EXPECT_EQ(a->roots.get().data(), input->roots.get().data());
}

TEST(TransformOp, AOnePointStrandInStrandSpaceOnlyMoves) {
    const auto input = optest::deformFixture();
    // Turning and scaling about the root leave the root where it is, and on a strand of one point
    // the root is all there is. Strand 0 of the fixture is such a strand.
    const auto out = transformed(
        {{"translate", Vec3f{0, 0.5f, 0}}, {"rotate", Vec3f{30, 40, 50}}, {"scale", 3.0}}, input);
    expectNear(out->strandPoints(0)[0], input->strandPoints(0)[0] + Vec3f{0, 0.5f, 0}, "one point");
}

TEST(TransformOp, NeedsStrands) {
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  // The input list is empty here, with no port at all, so the operator has to
                  // check the list's length before it reads the first input.
                  makeOperator("Transform")->evaluate(context, {});
              }),
              "Transform: strands input not connected");
}

} // namespace
} // namespace velloran
