/*
 * These tests run the Smooth operator on small strand sets and check that it straightens strands
 * while the root point and segment lengths stay put. Full runs cover strength, scale and profile.
 * Incremental runs start from an earlier output and a list of changed strands and must match a
 * full run on the new input, or report that they did not handle it. Returned pointers are compared
 * where the operator should hand on an existing set instead of a copy.
 */
#include "operators/SmoothOp.h"

#include "graph/Graph.h"
#include "operatorFixtures.h"
#include "operators/smoothStrand.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

std::unique_ptr<Operator> smooth(double strength, double scale) {
    auto op = makeOperator("Smooth");
    op->params().set("strength", strength);
    op->params().set("scale", scale);
    return op;
}

// Roots must match exactly, while segment lengths may differ by rounding, up to 1e-5. Both sets
// need the same strands and point counts, as out is indexed with in's counts.
void expectRootsAndSegmentLengthsKept(const StrandSet& in, const StrandSet& out, const char* what) {
    for (uint64_t i = 0; i < in.strandCount(); ++i) {
        const Vec3f* p = in.strandPoints(i);
        const Vec3f* q = out.strandPoints(i);
        // A strand may have no points, and then there is no root to read.
        if (in.strandPointCount(i) > 0) {
            EXPECT_TRUE(p[0] == q[0]) << what << ": strand " << i << " root moved";
        }
        for (uint64_t k = 1; k < in.strandPointCount(i); ++k)
            EXPECT_NEAR(length(q[k] - q[k - 1]), length(p[k] - p[k - 1]), 1e-5f)
                << what << ": strand " << i << " segment " << k;
    }
}

TEST(SmoothOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Smooth",
        {{.name = "strength",
          .defaultValue = 1.0,
          .description = "How far toward the smoothed shape, 0-1, lengths kept (mappable)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "scale",
          .defaultValue = 0.09,
          .description = "The size of the bumps it takes out, as a share of the strand's length: "
                         "small takes out kinks, 1 straightens the strand along the line from its "
                         "root to its tip",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "profile",
          .defaultValue = Ramp(1.0f),
          .description = "Smoothing along the length, root to tip"}});
}

TEST(SmoothOp, FullStrengthAtScaleOneLaysEachStrandStraightTowardItsOldTip) {
    const auto input = wavyStrands({12, 3, 2, 1, 0, 7});
    // A scale above 1 has to behave like 1.
    for (const double scale : {1.0, 4.0}) {
        const auto out = evaluateOn(*smooth(1.0, scale), input);
        expectRootsAndSegmentLengthsKept(*input, *out, "scale 1");
        for (uint64_t i = 0; i < input->strandCount(); ++i) {
            const uint64_t n = input->strandPointCount(i);
            // One or two points already form a straight line at most, so these strands must come
            // back unchanged.
            if (n < 3) {
                EXPECT_TRUE(optest::samePoints(*out, *input, i)) << "short strand " << i;
                continue;
            }
            const Vec3f* p = input->strandPoints(i);
            // The direction is taken from the old tip, but the new tip may lie beyond it: the
            // segments keep their lengths and are now laid end to end along one line.
            const Vec3f direction = normalized(p[n - 1] - p[0]);
            const Vec3f* q = out->strandPoints(i);
            for (uint64_t k = 1; k < n; ++k)
                EXPECT_NEAR(length(normalized(q[k] - q[k - 1]) - direction), 0.0f, 1e-5f)
                    << "strand " << i << " segment " << k << " at scale " << scale;
        }
    }
}

TEST(SmoothOp, DefaultsTakeOutSmallBumpsAndKeepRootsAndLengths) {
    auto input = std::make_shared<StrandSet>();
    std::vector<Vec3f> zigzag;
    for (int j = 0; j < 40; ++j)
        zigzag.push_back({j % 2 == 0 ? 0.0f : 0.05f, 0.1f * static_cast<float>(j), 0.0f});
    input->addStrand(1, zigzag, {}, {});
    const auto out = evaluateOn(*makeOperator("Smooth"), input);
    expectRootsAndSegmentLengthsKept(*input, *out, "defaults");
    // Sums the second differences, which are zero on an evenly spaced straight line. Each of the
    // 38 inner points of the zigzag adds 0.1, 3.8 in total, so the smoothed strand must stay below
    // about 0.76.
    const auto bending = [](const Vec3f* p) {
        float sum = 0.0f;
        for (int k = 1; k < 39; ++k)
            sum += length(p[k + 1] - 2.0f * p[k] + p[k - 1]);
        return sum;
    };
    EXPECT_LT(bending(out->strandPoints(0)), 0.2f * bending(zigzag.data()));
}

TEST(SmoothOp, LeavesStrandsWithoutStrengthOrLengthAsTheyAre) {
    auto input = wavyStrands({6, 6, 6});
    // Five coincident points make a strand without length.
    input->addStrand(99, std::vector<Vec3f>(5, Vec3f{1.0f, 2.0f, 3.0f}), {}, {});
    auto op = smooth(1.0, 0.3);
    // Strength 0.5 - strand / 2: strand 1 has none, strand 2 less than none.
    op->params().setField("strength", std::make_shared<optest::IndexField>(-2.0f, false, true));
    const auto out = evaluateOn(*op, input);
    // Strand 0 has strength 0.5 and is the one strand here that may move.
    EXPECT_FALSE(optest::samePoints(*out, *input, 0));
    for (const uint64_t i : {1u, 2u, 3u})
        EXPECT_TRUE(optest::samePoints(*out, *input, i)) << "strand " << i;
}

TEST(SmoothOp, AProfileRisingFromZeroLeavesTheRootEndAlmostAsItWas) {
    const auto input = wavyStrands(1, 30);
    auto op = smooth(1.0, 0.5);
    Ramp rising;
    rising.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    op->params().set("profile", rising);
    const auto out = evaluateOn(*op, input);
    // The same run with an even profile gives the scale for near the root: point 2 of 30 may move
    // at most a tenth as far under the rising ramp.
    const auto even = evaluateOn(*smooth(1.0, 0.5), input);
    const float nearRoot = length(out->strandPoints(0)[2] - input->strandPoints(0)[2]);
    const float nearRootEven = length(even->strandPoints(0)[2] - input->strandPoints(0)[2]);
    EXPECT_LT(nearRoot, 0.1f * nearRootEven);
}

TEST(SmoothOp, ScaleZeroPassesTheInputOn) {
    const auto input = wavyStrands(4, 5);
    // Shared pointers are compared here, so an equal copy of the input would fail.
    EXPECT_EQ(evaluateOn(*smooth(1.0, 0.0), input), input);
    const auto empty = std::make_shared<StrandSet>();
    EXPECT_EQ(evaluateOn(*smooth(1.0, 0.5), empty), empty);
    // At scale 0 the result is the input itself, so the operator declines to patch a previous
    // output.
    EXPECT_FALSE(evaluateIncrementallyOn(*smooth(1.0, 0.0), input, input, listed({1})).handled);
}

TEST(SmoothingSamples, FollowTheScale) {
    // The expected counts follow 4 / scale, rounded up and held between 8 and 128: 0.09 gives 44.4
    // and so 45, 1 gives 4 and so 8, and 0.0001 gives 40000 and so 128.
    const std::pair<float, uint32_t> cases[] = {{1.0f, 8},   {0.5f, 8},       {0.4f, 10},
                                                {0.09f, 45}, {0.03125f, 128}, {0.0001f, 128}};
    for (const auto& [scale, samples] : cases)
        EXPECT_EQ(smoothingSamples(scale), samples) << "scale " << scale;
}

TEST(SmoothOp, AnIncrementalRunEqualsAFullOneOnTheListedStrands) {
    auto op = makeOperator("Smooth");
    const auto before = wavyStrands(500, 11);
    const auto previous = evaluateOn(*op, before);
    // The list is unsorted and names strand 7 twice, and it must come back exactly so in the run's
    // change record.
    const std::vector<uint32_t> changed = {499, 7, 7, 250};
    const auto after = optest::movedStrands(*before, changed, {0.2f, 0.0f, 0.0f});
    // Bending strand 7 at one point changes its shape as well as its place.
    auto bent = std::make_shared<StrandSet>(*after);
    bent->mutableStrandPoints(7)[5].z += 0.3f;
    const auto run = evaluateIncrementallyOn(*op, bent, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.changes.strands, changed);
    // An empty message means that the incremental output, the full output and the change record
    // agree.
    EXPECT_EQ(Graph::verifyIncremental(PortValue{run.output}, PortValue{evaluateOn(*op, bent)},
                                       PortValue{previous}, run.changes),
              "");
    // With nothing changed the previous output is returned as the same object.
    const auto nothing = evaluateIncrementallyOn(*op, before, previous, noStrandChanges());
    ASSERT_TRUE(nothing.handled);
    EXPECT_EQ(nothing.output, previous);
}

TEST(SmoothOp, RefusesIncrementalRunsItCannotVouchFor) {
    const auto input = wavyStrands(6, 5);
    const auto previous = evaluateOn(*makeOperator("Smooth"), input);
    // The previous output has 7 strands and the input 6, so indices in the list can't be matched
    // between them.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*makeOperator("Smooth"), input, wavyStrands(7, 5), listed({1}))
            .handled)
        << "strands were added";
    // A null change list says nothing about which strands changed, so nothing can be reused.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*makeOperator("Smooth"), input, previous, nullptr).handled);
    auto op = makeOperator("Smooth");
    op->params().setField("strength", std::make_shared<optest::IndexField>(6.0f, false, false));
    // If strength can depend on every strand, a change to strand 1 may alter the result of strands
    // that are not listed.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, listed({1})).handled)
        << "a strength reading every strand";
}

TEST(ConcurrentSmoothOp, ARepeatedIndexIsRewrittenOnce) {
    const optest::ThreadCountScope threads(4);
    auto op = makeOperator("Smooth");
    const auto before = wavyStrands(400, 12);
    const auto previous = evaluateOn(*op, before);
    // The list holds the odd numbers 1 to 299 twice, the second copy 150 entries after the first,
    // so with four threads both copies could be worked on at once. Each strand still has to be
    // written by one of them.
    std::vector<uint32_t> changed;
    for (int round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 150; ++i)
            changed.push_back(i * 2 + 1);
    const auto after = optest::movedStrands(*before, changed, {0.0f, 0.0f, 0.4f});
    const auto run = evaluateIncrementallyOn(*op, after, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->contentHash(), evaluateOn(*op, after)->contentHash());
}

} // namespace
} // namespace velloran
