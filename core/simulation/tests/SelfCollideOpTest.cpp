/*
 * Checks the SelfCollide operator, which pushes strands apart where hair fills more of the space
 * than its packing allows. packedBundle supplies a block of straight strands whose width alone
 * decides whether it is overpacked. Where nothing has to move, the operator hands back the input
 * set itself, which the tests check by pointer. Where it pushes, roots stay in place and segments
 * keep their lengths.
 */
#include "simulation/SelfCollideOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateOn;

// A tight bundle of 20 x 20 straight strands of 8 points, 0.05 wide, rising 1.4 from a square of
// side 1: far more hair than 30 % of the space it crosses.
std::shared_ptr<StrandSet> packedBundle(float width) {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < 400; ++i) {
        // Roots are 0.05 apart, so hair of width w fills about pi / 4 * (w / 0.05)^2 of the space:
        // 0.79 for w = 0.05, well above the default packing of 0.3, but only 3e-8 for w = 1e-5.
        const Vec3f root{static_cast<float>(i % 20) * 0.05f, static_cast<float>(i / 20) * 0.05f,
                         0.0f};
        std::vector<Vec3f> line;
        for (int k = 0; k < 8; ++k)
            line.push_back(root + Vec3f{0.0f, 0.0f, 0.2f * static_cast<float>(k)});
        // One width per point, so the list has to be as long as the line of 8 points.
        strands->addStrand(static_cast<uint64_t>(i), line, std::vector<float>(8, width),
                           StrandRoot{});
    }
    return strands;
}

TEST(SelfCollideOp, IsRegisteredWithItsPortsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("SelfCollide");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "collide");
    EXPECT_EQ(info->description,
              "Hair no longer passes through itself: where it is packed tighter than it can be, "
              "it is pushed apart, so layers rest on one another.");
    EXPECT_EQ(info->keywords, "self collision layers packed intersect");
    const auto op = optest::makeOperator("SelfCollide");
    EXPECT_EQ(op->role(), "shape");
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].type, PortType::Strands);
    Ramp profile;
    // No push at the root, rising to the full push at 15 % of the length and staying there to the
    // tip.
    profile.keys = {{0.0f, 0.0f}, {0.15f, 1.0f}, {1.0f, 1.0f}};
    optest::expectParamSpecs(
        "SelfCollide",
        {{.name = "strength",
          .defaultValue = 1.0,
          .description = "How far overpacked hair is pushed apart, 0-1 (mappable): 1 spreads it "
                         "to the packing, 0 leaves the strands as they came",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "packing",
          .defaultValue = 0.3,
          .description = "The share of space hair may fill, 0-1: where it is packed tighter it "
                         "is pushed apart. Lower gives more volume (real hair packs to about 0.2 "
                         "to 0.5)",
          .unit = "fraction",
          .hardMin = 0.01,
          .hardMax = 1.0},
         {.name = "profile",
          .defaultValue = profile,
          .description = "Push along the length, root to tip"}});
}

TEST(SelfCollideOp, LeavesLooseOrUnpushedHairAsItCame) {
    EvalContext context;
    const auto packed = packedBundle(0.05f);
    // The bundle is overpacked, so the strength of 0 is what keeps it unchanged; the same set
    // comes back, not a copy.
    EXPECT_EQ(
        evaluateOn(*optest::makeOperator("SelfCollide", {{"strength", 0.0}}), packed, &context),
        packed);
    // The same layout with very thin hair: now the strength is the default and the low packing is
    // the reason nothing moves.
    const auto loose = packedBundle(1e-5f);
    EXPECT_EQ(evaluateOn(*optest::makeOperator("SelfCollide"), loose, &context), loose)
        << "nothing over-packed";
    // A strand of one point has no segment and so no hair to pack; it has to pass through without
    // failing.
    auto single = std::make_shared<StrandSet>();
    single->addStrand(1, std::vector<Vec3f>{{0, 0, 0}}, {}, StrandRoot{});
    EXPECT_EQ(evaluateOn(*optest::makeOperator("SelfCollide"), single, &context), single);
}

TEST(SelfCollideOp, PushesPackedHairApartKeepingRootsAndLengths) {
    EvalContext context;
    const auto packed = packedBundle(0.05f);
    const auto out = evaluateOn(*optest::makeOperator("SelfCollide"), packed, &context);
    ASSERT_NE(out, packed);
    // The largest shift of a point from its place in the input. Without it the test would also
    // pass for a copy that never moved, as that keeps roots and lengths too.
    float largest = 0.0f;
    for (uint64_t s = 0; s < packed->strandCount(); ++s) {
        const Vec3f* in = packed->strandPoints(s);
        const Vec3f* p = out->strandPoints(s);
        EXPECT_EQ(p[0], in[0]) << "root of strand " << s;
        for (int k = 1; k < 8; ++k) {
            // The input segments are 0.2 long. Pushing points one by one would stretch them, so
            // the length has to be kept or restored.
            EXPECT_NEAR(length(p[k] - p[k - 1]), 0.2f, 1e-4f) << s << " segment " << k;
            largest = std::max(largest, length(p[k] - in[k]));
        }
    }
    EXPECT_GT(largest, 0.01f) << "the bundle spreads";

    // A profile of 0 leaves every strand where it was.
    const auto still = evaluateOn(*optest::makeOperator("SelfCollide", {{"profile", Ramp(0.0f)}}),
                                  packed, &context);
    // With no push anywhere along the length the input set itself is returned, as with a strength
    // of 0.
    EXPECT_EQ(still, packed);
}

TEST(ConcurrentSelfCollideOp, GivesTheSameStrandsAtOneAndAllThreads) {
    EvalContext context;
    const auto packed = packedBundle(0.05f);
    std::shared_ptr<const StrandSet> one, all;
    {
        optest::ThreadCountScope threads(1);
        one = evaluateOn(*optest::makeOperator("SelfCollide"), packed, &context);
    }
    {
        optest::ThreadCountScope threads(0);
        all = evaluateOn(*optest::makeOperator("SelfCollide"), packed, &context);
    }
    // Each strand's push depends on the hair around it, so work is shared between strands; the
    // points still have to match exactly, whatever the number of threads.
    EXPECT_EQ(one->points.get(), all->points.get());
}

} // namespace
} // namespace velloran
