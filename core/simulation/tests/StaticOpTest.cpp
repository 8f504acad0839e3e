/*
 * Checks the Static operator on a fixed bundle of upright strands. Most tests build the operator
 * by its registered name through the shared fixtures and compare its output with the input set,
 * either as the same object or point by point. The charge factor is tested on its own, as a pure
 * function of an id and the randomness. The last test repeats one evaluation under two thread
 * limits and compares the points exactly.
 */
#include "simulation/StaticOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateOn;

// 15 x 15 straight strands of 10 points rising 0.9 from a square of side 0.7.
std::shared_ptr<StrandSet> bundle() {
    auto strands = std::make_shared<StrandSet>();
    // The index splits into a column (i % 15) and a row (i / 15): strand 16 has its root at (0.05,
    // 0.05, 0).
    for (int i = 0; i < 225; ++i) {
        const Vec3f root{static_cast<float>(i % 15) * 0.05f, static_cast<float>(i / 15) * 0.05f,
                         0.0f};
        std::vector<Vec3f> line;
        for (int k = 0; k < 10; ++k)
            line.push_back(root + Vec3f{0.0f, 0.0f, 0.1f * static_cast<float>(k)});
        // Ids run from 1000 to 1224, so an id cannot be mistaken for a strand's index.
        strands->addStrand(static_cast<uint64_t>(1000 + i), line, {}, StrandRoot{});
    }
    return strands;
}

TEST(StaticOp, IsRegisteredWithItsPortsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Static");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "look");
    EXPECT_EQ(info->description,
              "Hair charged with static repels itself, like dry winter hair: strands spread, the "
              "outer layer puffs out, tips lift and locks fray.");
    EXPECT_EQ(info->keywords, "charged puff repel");
    const auto op = optest::makeOperator("Static");
    EXPECT_EQ(op->role(), "look");
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    EXPECT_EQ(op->inputs()[0].type, PortType::Strands);
    Ramp profile;
    profile.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    optest::expectParamSpecs(
        "Static",
        {{.name = "strength",
          .defaultValue = 0.5,
          .description = "How charged the hair is (mappable): strands spread apart, the outer "
                         "layer puffs out and the tips lift away; 0 leaves the strands as they "
                         "came",
          .unit = "fraction",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "randomness",
          .defaultValue = 0.5,
          .description =
              "How much the charge varies between strands, 0-1: some strands fly farther",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "profile",
          .defaultValue = profile,
          .description = "Charge along the length, root to tip (dry ends carry most)"}});
}

TEST(StaticOp, ChargeFactorsVaryAroundOne) {
    for (uint64_t id = 0; id < 50; ++id) {
        // The comparison is exact: without randomness the factor must be 1 with no rounding left
        // over.
        EXPECT_EQ(chargeFactor(id, 0.0f), 1.0f) << id;
        // The expected value repeats the id's hash with the same constant, so changing the
        // constant on one side alone breaks the match. With u spread evenly over 0 to 1, u * u
        // averages 1/3, so 3 * u * u averages 1; u = 0.5 gives 0.75.
        const float u = unitFloat(hashMix(id ^ uint64_t{0xC4A26E5A17}));
        EXPECT_NEAR(chargeFactor(id, 1.0f), 3.0f * u * u, 1e-6f) << id;
    }
}

TEST(StaticOp, ChargedStrandsSpreadKeepingRootsAndLengths) {
    EvalContext context;
    const auto strands = bundle();
    // At strength 0 the very same set comes back, not an equal copy.
    EXPECT_EQ(evaluateOn(*optest::makeOperator("Static", {{"strength", 0.0}}), strands, &context),
              strands);
    const auto out = evaluateOn(*optest::makeOperator("Static"), strands, &context);
    ASSERT_NE(out, strands);
    float largest = 0.0f;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const Vec3f* in = strands->strandPoints(s);
        const Vec3f* p = out->strandPoints(s);
        // Roots must match exactly, while segment lengths may differ by rounding.
        EXPECT_EQ(p[0], in[0]) << "root of strand " << s;
        for (int k = 1; k < 10; ++k) {
            EXPECT_NEAR(length(p[k] - p[k - 1]), 0.1f, 1e-4f) << s << " segment " << k;
            largest = std::max(largest, length(p[k] - in[k]));
        }
        // Every joint turns at most pi G / L: the strand's tip never turns past half a turn.
        EXPECT_GE(dot(normalized(p[9] - p[8]), Vec3f{0, 0, 1}), -1.0f + 1e-3f) << s;
    }
    // A plain copy of the input would pass every check in the loop; this one demands a visible
    // change.
    EXPECT_GT(largest, 0.001f) << "the strands spread";
}

TEST(ConcurrentStaticOp, GivesTheSameStrandsAtOneAndAllThreads) {
    EvalContext context;
    const auto strands = bundle();
    std::shared_ptr<const StrandSet> one, all;
    {
        optest::ThreadCountScope threads(1);
        one = evaluateOn(*optest::makeOperator("Static"), strands, &context);
    }
    {
        optest::ThreadCountScope threads(0);
        all = evaluateOn(*optest::makeOperator("Static"), strands, &context);
    }
    // No tolerance here: the result may not depend on how the strands are shared out among
    // threads.
    EXPECT_EQ(one->points.get(), all->points.get());
}

} // namespace
} // namespace velloran
