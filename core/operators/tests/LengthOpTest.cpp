/*
 * Checks that the Length node shortens strands by laying the same number of points evenly along
 * the part it keeps. Small hand-made strands fix the exact positions, and larger sets check the
 * random trim, which is drawn from a strand's id and the seed. The expected result is also rebuilt
 * strand by strand with resamplePolylineInto and keptShare, and compared by content hash at
 * several thread counts. The last tests compare incremental runs with full ones and list the cases
 * in which such a run must be refused.
 */
#include "operators/LengthOp.h"

#include "graph/Graph.h"
#include "operatorFixtures.h"
#include "operators/trimStrand.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// With the default arguments there is no random trim and keep alone decides the length. The seed
// stays at its default unless a test sets it on the returned node.
std::unique_ptr<Operator> length(double keep, double trimMin = 0.0, double trimMax = 0.0,
                                 double fraction = 1.0) {
    auto op = makeOperator("Length");
    op->params().set("keep", keep);
    op->params().set("trimMin", trimMin);
    op->params().set("trimMax", trimMax);
    op->params().set("fraction", fraction);
    return op;
}

// The share of each strand's length the output keeps.
std::vector<float> keptShares(const StrandSet& in, const StrandSet& out) {
    // Both sets must hold the same strands in the same order, and the input strands need a length
    // above 0, since the share is a division by it.
    std::vector<float> shares;
    for (uint64_t i = 0; i < in.strandCount(); ++i)
        shares.push_back(polylineLength(out.strandPoints(i), out.strandPointCount(i)) /
                         polylineLength(in.strandPoints(i), in.strandPointCount(i)));
    return shares;
}

TEST(LengthOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Length",
        {{.name = "keep",
          .defaultValue = 1.0,
          .description = "Share of each strand's length kept from the root, 0-1 (mappable; to "
                         "lengthen, Transform's scale)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "fraction",
          .defaultValue = 1.0,
          .description = "Share of the strands trimmed at random, 0-1 (mappable)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "trimMin",
          .defaultValue = 0.0,
          .description = "The least share of its kept length a strand trimmed at random loses, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "trimMax",
          .defaultValue = 0.0,
          .description = "The most share of its kept length a strand trimmed at random loses, 0-1 "
                         "(0: no random trim)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(LengthOp, LaysTheKeptShareEvenlyOntoTheSamePoints) {
    // One strand for each kind of input: evenly spaced, unevenly spaced, a single point and no
    // points at all.
    auto input = std::make_shared<StrandSet>();
    input->addStrand(1, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, {}, {});
    input->addStrand(2, {{0, 0, 0}, {0, 0.5f, 0}, {0, 3, 0}}, {}, {});
    input->addStrand(3, {{4, 5, 6}}, {}, {});
    input->addStrand(4, {}, {}, {});
    const auto half = evaluateOn(*length(0.5), input);
    // A length of 4 is halved to 2 and spread over four segments, so the points lie 0.5 apart.
    const Vec3f expected[] = {{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}, {0, 1.5f, 0}, {0, 2, 0}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(half->strandPoints(0)[k], expected[k]) << k;
    // The second strand is 3 long and keeps 1.5 over two segments, which puts its middle point at
    // 0.75, wherever it was before.
    EXPECT_EQ(half->strandPoints(1)[1], (Vec3f{0, 0.75f, 0}));
    const auto whole = evaluateOn(*length(1.0), input);
    EXPECT_EQ(whole->strandPoints(1)[1], (Vec3f{0, 1.5f, 0})) << "keep 1 evens the spacing";
    const auto none = evaluateOn(*length(0.0), input);
    // With nothing kept the strands are not removed: all their points collapse onto the root and
    // the point counts stay.
    for (uint64_t i = 0; i < 2; ++i)
        for (uint64_t k = 0; k < none->strandPointCount(i); ++k)
            EXPECT_EQ(none->strandPoints(i)[k], (Vec3f{0, 0, 0})) << i << " " << k;
    for (const auto& out : {half, whole, none}) {
        EXPECT_EQ(out->strandPoints(2)[0], (Vec3f{4, 5, 6}));
        // Comparing pointers shows that the offsets are shared and not rebuilt, which works
        // because a strand's point count does not change.
        EXPECT_EQ(out->offsets.get(), input->offsets.get());
        EXPECT_EQ(&out->widths.get(), &input->widths.get()) << "widths stay shared";
    }
}

TEST(LengthOp, TrimsARandomShareOfTheStrandsByARandomLoss) {
    // Straight strands: re-spacing alone keeps their lengths.
    auto input = std::make_shared<StrandSet>();
    // The ids are far from the indices, and the strands are 3 long.
    for (uint64_t i = 0; i < 400; ++i)
        input->addStrand(5000 + 37 * i, {{0, 0, 0}, {0, 0.5f, 0}, {0, 2, 0}, {0, 3, 0}}, {}, {});
    struct Case {
        const char* what;
        double trimMin, trimMax, fraction;
        float least, most;
        int trimmedAtLeast, trimmedAtMost;
    };
    // Swapped bounds of 0.3 and 0 act as a loss of 0 to 0.3, so shares lie between 0.7 and 1; up
    // to 10 strands may lose too little to count as trimmed. With a fraction of a half about 200
    // of 400 are expected, and 150 to 250 leaves a wide margin.
    const Case cases[] = {
        {"bounds swapped", 0.3, 0.0, 1.0, 0.7f, 1.0f, 390, 400},
        {"fraction 0", 0.3, 0.5, 0.0, 1.0f, 1.0f, 0, 0},
        {"fraction 1, one loss", 0.2, 0.2, 1.0, 0.8f, 0.8f, 400, 400},
        {"fraction a half", 0.2, 0.2, 0.5, 0.8f, 1.0f, 150, 250},
    };
    for (const Case& c : cases) {
        const auto out = evaluateOn(*length(1.0, c.trimMin, c.trimMax, c.fraction), input);
        int trimmed = 0;
        for (const float share : keptShares(*input, *out)) {
            EXPECT_GE(share, c.least - 1e-4f) << c.what;
            EXPECT_LE(share, c.most + 1e-4f) << c.what;
            trimmed += share < 1.0f - 1e-4f ? 1 : 0;
        }
        EXPECT_GE(trimmed, c.trimmedAtLeast) << c.what;
        EXPECT_LE(trimmed, c.trimmedAtMost) << c.what;
    }
}

TEST(LengthOp, TrimsFollowTheIdAndSeedAloneAtAnyThreadCount) {
    const auto input = wavyStrands(3000, 8);
    const auto op = length(0.9, 0.0, 0.4, 0.6);
    uint64_t one = 0;
    {
        // The scope ends with the block, so the next evaluation runs at the usual thread count and
        // must give the same hash.
        const optest::ThreadCountScope threads(1);
        one = evaluateOn(*op, input)->contentHash();
    }
    EXPECT_EQ(evaluateOn(*op, input)->contentHash(), one);
    op->params().set("seed", 5LL);
    EXPECT_NE(evaluateOn(*op, input)->contentHash(), one);
    // A strand keeps its trim without the others.
    const auto all = evaluateOn(*op, input);
    // On its own the strand sits at index 0 and not 17, so equal points mean that the trim does
    // not depend on its position.
    const auto alone = evaluateOn(*op, std::make_shared<StrandSet>(input->subset({17})));
    EXPECT_TRUE(optest::samePoints(*alone, all->subset({17}), 0));
}

// Strands of 0 to 6 points, a third with repeated points (zero-length segments), enough of
// them to be split between threads.
std::shared_ptr<StrandSet> unevenStrands() {
    std::vector<uint64_t> counts;
    for (uint64_t i = 0; i < 1500; ++i)
        counts.push_back(i % 7);
    auto strands = optest::wavyStrands(counts);
    std::vector<Vec3f>& points = strands->mutablePoints();
    // Every third strand has its odd points set to the point before, giving pairs of equal points.
    // A strand of two points, such as index 9, then has no length at all.
    for (uint64_t i = 0; i < strands->strandCount(); i += 3)
        for (uint64_t k = 1; k < strands->strandPointCount(i); k += 2)
            points[strands->offsets.get()[i] + k] = points[strands->offsets.get()[i] + k - 1];
    return strands;
}

TEST(LengthOp, WritesEachStrandAsResamplingACopyOfItsInputWould) {
    const auto input = unevenStrands();
    // These bounds and this seed must match the node's parameters below, because the expected
    // strands are computed from them directly.
    const RandomTrim trim{0.1f, 0.6f, 4};
    auto op = length(0.9, trim.lo, trim.hi);
    op->params().set("seed", 4LL);
    StrandSet expected(*input);
    std::vector<Vec3f>& points = expected.mutablePoints();
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const uint64_t n = input->strandPointCount(i);
        // A strand of no points or one point has nothing to space out and stays as it was.
        if (n < 2)
            continue;
        const std::vector<Vec3f> copy(input->strandPoints(i), input->strandPoints(i) + n);
        // With keep 0.9 and a loss of 0.1 to 0.6 of what is kept, the shares fall between 0.36 and
        // 0.81.
        resamplePolylineInto(copy.data(), n, points.data() + input->offsets.get()[i], n,
                             keptShare(0.9f, 1.0f, input->ids.get()[i], trim));
    }
    std::vector<uint32_t> all(input->strandCount());
    for (uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    // Every point of it differs from the expected, the single points too.
    const auto previous = evaluateOn(*length(0.5), optest::movedStrands(*input, all, {1, 1, 1}));
    for (const std::size_t threads : {1, 2, 8}) {
        const optest::ThreadCountScope scope(threads);
        const auto full = evaluateOn(*op, input);
        EXPECT_EQ(full->contentHash(), expected.contentHash()) << threads << " threads";
        // All strands are listed, so the run has to rewrite the whole previous result; a single
        // point left over from it would change the hash.
        const auto run = evaluateIncrementallyOn(*op, input, previous, listed(all));
        ASSERT_TRUE(run.handled);
        EXPECT_EQ(run.output->contentHash(), expected.contentHash()) << threads << " threads";
    }
    const auto empty = evaluateOn(*op, std::make_shared<StrandSet>());
    EXPECT_EQ(empty->strandCount(), 0u);
    EXPECT_EQ(empty->pointCount(), 0u);
}

TEST(keptShare, ClampsAndDrawsFromTheIdAndSeed) {
    const RandomTrim none{};
    EXPECT_EQ(keptShare(1.5f, 1.0f, 3, none), 1.0f);
    EXPECT_EQ(keptShare(-0.5f, 1.0f, 3, none), 0.0f);
    // NaN fails ordinary comparisons, so a simple clamp could let it through; here it has to end
    // as 0.
    EXPECT_EQ(keptShare(std::nanf(""), 1.0f, 3, none), 0.0f);
    const RandomTrim trim{0.1f, 0.5f, 9};
    for (uint64_t id = 0; id < 200; ++id) {
        const float share = keptShare(1.0f, 1.0f, id, trim);
        // A loss of 0.1 to 0.5 from a full length leaves 0.5 to 0.9. With fraction 1 each id is
        // trimmed, and with fraction 0 below none is.
        EXPECT_GE(share, 0.5f);
        EXPECT_LE(share, 0.9f);
        EXPECT_EQ(share, keptShare(1.0f, 1.0f, id, trim));
        EXPECT_EQ(keptShare(1.0f, 0.0f, id, trim), 1.0f);
    }
}

TEST(LengthOp, AnIncrementalRunEqualsAFullOneOnTheListedStrands) {
    const auto op = length(0.8, 0.0, 0.2);
    const auto before = wavyStrands(600, 9);
    const auto previous = evaluateOn(*op, before);
    // The list is out of order, names strand 3 twice and includes the last index, 599. It must be
    // handled as it stands and reported back unchanged.
    const std::vector<uint32_t> changed = {599, 3, 3, 300};
    const auto after = optest::movedStrands(*before, changed, {0.1f, 0.3f, 0.0f});
    for (const bool owns : {false, true}) {
        // When the run owns the held result it gets one evaluated for it alone, so previous stays
        // apart as the baseline for verifyIncremental, whose empty string means no mismatch.
        const auto held = owns ? evaluateOn(*op, before) : previous;
        const auto run = evaluateIncrementallyOn(*op, after, held, listed(changed), owns);
        ASSERT_TRUE(run.handled);
        EXPECT_EQ(run.changes.strands, changed);
        EXPECT_EQ(Graph::verifyIncremental(PortValue{run.output}, PortValue{evaluateOn(*op, after)},
                                           PortValue{previous}, run.changes),
                  "");
    }
    const auto nothing = evaluateIncrementallyOn(*op, before, previous, noStrandChanges());
    ASSERT_TRUE(nothing.handled);
    // With no changes the very same object is returned, not an equal copy.
    EXPECT_EQ(nothing.output, previous);
    EXPECT_TRUE(nothing.changes.nothingChanged());
}

TEST(LengthOp, RefusesIncrementalRunsItCannotVouchFor) {
    const auto input = wavyStrands(6, 5);
    const auto op = length(0.5);
    const auto previous = evaluateOn(*op, input);
    // Without a change list the run cannot know which strands to redo, and in the next case the
    // previous strands have 4 points where the input has 5, so its points do not line up.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, nullptr).handled);
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, wavyStrands(6, 4), listed({1})).handled);
    for (const char* name : {"keep", "fraction"}) {
        const auto reading = length(0.5, 0.0, 0.2);
        // A field that reads across strands can change the result of a strand that is not listed,
        // so redoing strand 1 alone would not be enough.
        reading->params().setField(name, std::make_shared<optest::IndexField>(9.0f, false, false));
        EXPECT_FALSE(evaluateIncrementallyOn(*reading, input, previous, listed({1})).handled)
            << name << " reads across strands";
    }
}

TEST(LengthOp, ReportsAMissingInput) {
    EvalContext context;
    EXPECT_EQ(optest::thrownMessage([&] { makeOperator("Length")->evaluate(context, {}); }),
              "Length: strands input not connected");
}

} // namespace
} // namespace velloran
