/*
 * Checks the Width operator, which gives each point a width made of the profile at its share of
 * the strand's length, the `width` parameter and a random factor per strand. The tests first fix
 * these parts one at a time, then compare the whole product bit for bit at several thread counts.
 * The last ones cover a field on `width`, input without widths, and incremental runs, which must
 * match a full run. `evaluateOn` and `evaluateIncrementallyOn` drive the operator, and the strands
 * come from shared fixtures.
 */
#include "operators/WidthOp.h"

#include "graph/Graph.h"
#include "operatorFixtures.h"
#include "operators/strandWidths.h"
#include "strands/Polyline.h"
#include "strands/Ramp.h"
#include "strands/RampTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// Two keys joined by a straight line, so the expected value at a share t is simply root + (tip -
// root) * t.
Ramp straightRamp(float root, float tip) {
    Ramp ramp;
    ramp.keys = {{0.0f, root}, {1.0f, tip}};
    ramp.linear = true;
    return ramp;
}

TEST(WidthOp, DeclaresItsParameterTable) {
    Ramp taper;
    taper.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    optest::expectParamSpecs(
        "Width", {{.name = "width",
                   .defaultValue = 0.007,
                   .description = "Width, scene units (mappable, per point: e.g. an expression of "
                                  "t or a point channel)",
                   .unit = "width",
                   .softMin = 0.0,
                   .softMax = 0.05},
                  {.name = "profile",
                   .defaultValue = taper,
                   .description = "Width along the length, root to tip, times width"},
                  {.name = "randomness",
                   .defaultValue = 0.0,
                   .description = "Per-strand variation of the width, 0-1: up to that share "
                                  "thinner or thicker",
                   .unit = "fraction",
                   .hardMin = 0.0,
                   .hardMax = 1.0},
                  {.name = "seed",
                   .defaultValue = 0LL,
                   .description = "Random seed",
                   .advanced = true,
                   .animatable = false}});
}

// The default width 0.007 is multiplied by a profile going from 1 to 0.3, which leaves 0.0021 at
// the tip. The strand of two points has only these end values, while the one of nine also shows
// that the width falls at each step.
TEST(WidthOp, DefaultsTaperFromRootToTip) {
    const auto input = wavyStrands({9, 2});
    const auto out = evaluateOn(*makeOperator("Width"), input);
    for (uint64_t i = 0; i < 2; ++i) {
        const float* w = out->widths.get().data() + out->offsets.get()[i];
        const uint64_t n = out->strandPointCount(i);
        EXPECT_FLOAT_EQ(w[0], 0.007f) << i;
        EXPECT_FLOAT_EQ(w[n - 1], 0.0021f) << i;
        for (uint64_t k = 1; k < n; ++k)
            EXPECT_LT(w[k], w[k - 1]) << i << " " << k;
    }
    // Compares addresses: a run that changes only widths must not copy the point buffer.
    EXPECT_EQ(&out->points.get(), &input->points.get()) << "points stay shared";
}

// The first strand has points at lengths 0, 1 and 4, so the shares are 0, 0.25 and 1. The profile
// 1 - t times width 2 then gives 2, 1.5 and 0. Five coincident points have no length to divide by
// and use shares 0, 1/4, 2/4, 3/4 and 1 instead, and the strand without points adds no value.
TEST(WidthOp, SpreadsTheProfileOverEachStrandsPoints) {
    auto input = std::make_shared<StrandSet>();
    input->addStrand(1, {{0, 0, 0}, {0, 1, 0}, {0, 4, 0}}, {}, {});
    input->addStrand(2, std::vector<Vec3f>(5, Vec3f{1, 1, 1}), {}, {});
    input->addStrand(3, {{2, 0, 0}}, {}, {});
    input->addStrand(4, {}, {}, {});
    auto op = makeOperator("Width");
    op->params().set("width", 2.0);
    op->params().set("profile", straightRamp(1.0f, 0.0f));
    const auto out = evaluateOn(*op, input);
    // By arc length; all at one place: k / (n - 1); one point: profile(0).
    const std::vector<float> expected{2, 1.5f, 0, 2, 1.5f, 1, 0.5f, 0, 2};
    EXPECT_EQ(out->widths.get(), expected);
}

// One factor applies to a whole strand, so dividing the varied root width by the plain one
// recovers it for the other points. It depends on id, seed and randomness but not on the strand's
// index or its neighbors, which keeps a strand's width stable when others are removed.
TEST(WidthOp, RandomnessScalesEachStrandByOneFactorOfItsIdAndSeed) {
    const auto input = wavyStrands(300, 4);
    auto op = makeOperator("Width");
    const auto plain = evaluateOn(*op, input);
    op->params().set("randomness", 0.5);
    const auto varied = evaluateOn(*op, input);
    std::set<float> factors;
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const uint64_t from = input->offsets.get()[i];
        const float factor = varied->widths.get()[from] / plain->widths.get()[from];
        // Randomness 0.5 allows 1 - 0.5 up to, but not including, 1 + 0.5.
        EXPECT_GE(factor, 0.5f) << i;
        EXPECT_LT(factor, 1.5f) << i;
        for (uint64_t k = 1; k < 4; ++k)
            EXPECT_NEAR(varied->widths.get()[from + k], plain->widths.get()[from + k] * factor,
                        1e-9f);
        factors.insert(factor);
    }
    // Guards against a factor that is constant or takes few values; 300 strands need more than 250
    // different ones.
    EXPECT_GT(factors.size(), 250u);
    // The strand alone, or another seed.
    const auto alone = evaluateOn(*op, std::make_shared<StrandSet>(input->subset({42})));
    // Strand 42 sits at index 0 of the subset and, with four points per strand, at 42 * 4 = 168 in
    // the full set. Both must agree exactly.
    EXPECT_EQ(alone->widths.get()[0], varied->widths.get()[42 * 4]);
    // The fixture's id for strand 42 is 5000 + 37 * 42 = 6554. The profile is 1 at the root, so
    // only the factor times 0.007 remains.
    EXPECT_EQ(widthFactor(5000 + 37 * 42, 0, 0.5f) * 0.007f, varied->widths.get()[42 * 4]);
    EXPECT_NE(widthFactor(5000 + 37 * 42, 1, 0.5f), widthFactor(5000 + 37 * 42, 0, 0.5f));
    EXPECT_EQ(widthFactor(17, 3, 0.0f), 1.0f);
}

TEST(WidthOp, WritesTheProfileTimesTheStrandsWidthBitForBit) {
    // 0 to 6 points, every fourth strand of one repeated point (no length): the profile runs
    // by index there.
    std::vector<uint64_t> counts;
    for (uint64_t i = 0; i < 1500; ++i)
        counts.push_back(i % 7);
    const auto input = wavyStrands(counts);
    std::vector<Vec3f>& points = input->mutablePoints();
    // Strand 0 has no points, and the inner loop starts at 1, so strands of zero or one point are
    // left alone.
    for (uint64_t i = 0; i < input->strandCount(); i += 4)
        for (uint64_t k = 1; k < input->strandPointCount(i); ++k)
            points[input->offsets.get()[i] + k] = points[input->offsets.get()[i]];
    Ramp profile;
    // Two keys at 0.3 make a step from 0.8 to 0.6, a place where a slightly different share or
    // lookup would show clearly.
    profile.keys = {{0.0f, 1.0f}, {0.3f, 0.8f}, {0.3f, 0.6f}, {1.0f, 0.1f}};
    auto op = makeOperator("Width");
    op->params().set("width", 0.02);
    op->params().set("randomness", 0.4);
    op->params().set("profile", profile);
    // The profile's value, then the strand's width times its factor, as two roundings.
    const RampTable table(profile);
    std::vector<float> expected(input->pointCount());
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const uint64_t n = input->strandPointCount(i);
        std::vector<float> shares(n);
        normalizedArcLengths(input->strandPoints(i), n, shares.data());
        // The width and factor are multiplied first and the profile value afterwards. Float
        // multiplication is not associative, so another grouping could change the last bit and
        // fail the byte comparison.
        const float w = 0.02f * widthFactor(input->ids.get()[i], 0, 0.4f);
        for (uint64_t k = 0; k < n; ++k)
            expected[input->offsets.get()[i] + k] = table.evaluate(shares[k]) * w;
    }
    for (const std::size_t threads : {1, 2, 8}) {
        const optest::ThreadCountScope scope(threads);
        const auto out = evaluateOn(*op, input);
        // Has to be fatal, since `memcmp` reads `expected.size()` floats from both buffers.
        ASSERT_EQ(out->widths.get().size(), expected.size());
        EXPECT_EQ(
            std::memcmp(out->widths.get().data(), expected.data(), expected.size() * sizeof(float)),
            0)
            << threads << " threads";
    }
    // An empty set is valid input and gives an empty width array.
    EXPECT_EQ(evaluateOn(*op, std::make_shared<StrandSet>())->widths.get().size(), 0u);
}

// The flat profile and the zero randomness leave the field as the only thing that varies. Point 3
// of strand 2, for example, must get 0.5 + 0.2 + 0.03 = 0.73.
TEST(WidthOp, AFieldPerPointGivesEachPointItsValue) {
    const auto input = wavyStrands(3, 4);
    auto op = makeOperator("Width");
    op->params().set("profile", straightRamp(1.0f, 1.0f));
    op->params().set("width", 1.0);
    op->params().setField("width", std::make_shared<optest::IndexField>(10.0f, true, true));
    const auto out = evaluateOn(*op, input);
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(out->widths.get()[i * 4 + k],
                            0.5f + static_cast<float>(i) / 10.0f + static_cast<float>(k) / 100.0f);
}

TEST(WidthOp, GivesASetWithoutWidthsOneWidthPerPoint) {
    auto input = std::make_shared<StrandSet>(*wavyStrands(3, 5));
    // Leaves the set without a width array, so the operator has to size one from the point count:
    // 3 * 5 = 15 values. Index 5 is the root of the second strand.
    input->widths.reset();
    const auto out = evaluateOn(*makeOperator("Width"), input);
    ASSERT_EQ(out->widths.get().size(), 15u);
    EXPECT_FLOAT_EQ(out->widths.get()[5], 0.007f);
    EXPECT_TRUE(out->validate());
}

// An incremental run recomputes the listed strands on top of an earlier result, and its content
// hash must equal that of a full run.
TEST(WidthOp, AnIncrementalRunEqualsAFullOneOnTheListedStrands) {
    auto op = makeOperator("Width");
    op->params().set("randomness", 0.3);
    const auto before = wavyStrands(600, 7);
    const auto previous = evaluateOn(*op, before);
    // Unsorted and with 11 listed twice, so the run has to tolerate both; the reported changes
    // repeat the list as given. Strand 598 is listed although its points get no edit below.
    const std::vector<uint32_t> changed = {11, 598, 11, 40};
    auto after = std::make_shared<StrandSet>(*optest::movedStrands(*before, changed, {0, 0, 0}));
    // Moving the last of seven points changes the total length, and with it the shares of the
    // points before it, so the strand needs new widths throughout.
    after->mutableStrandPoints(11)[6].y += 0.5f;
    after->mutableStrandPoints(40)[2].x += 0.2f;
    for (const bool owns : {false, true}) {
        // When the run is told that it owns the earlier result it may reuse its memory, so that
        // pass gets a fresh one. `previous` is needed intact after the loop.
        const auto held = owns ? evaluateOn(*op, before) : previous;
        const auto run = evaluateIncrementallyOn(*op, after, held, listed(changed), owns);
        ASSERT_TRUE(run.handled);
        EXPECT_EQ(run.changes.strands, changed);
        EXPECT_EQ(run.output->contentHash(), evaluateOn(*op, after)->contentHash());
    }
    const auto nothing = evaluateIncrementallyOn(*op, before, previous, noStrandChanges());
    ASSERT_TRUE(nothing.handled);
    // With no changes the earlier result comes back as the same object.
    EXPECT_EQ(nothing.output, previous);
    op->params().setField("width", std::make_shared<optest::IndexField>(9.0f, false, false));
    // A field on `width` makes the operator decline the incremental run, even for a single listed
    // strand.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, after, previous, listed({1})).handled);
}

} // namespace
} // namespace velloran
