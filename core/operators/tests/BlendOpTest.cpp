/*
 * Runs the Blend operator on pairs of strand sets and checks what stays as in a, what moves toward
 * b and how the weight varies along a strand. Many tests start from BlendFixture, whose two sides
 * carry different look channels, so a channel missing on one side has to be filled by a fallback.
 * Incremental runs take the previous output and a list of changed strands for each input, and are
 * held against a full run on the same inputs. The union of two index lists is tested by itself at
 * the end.
 */
#include "operators/BlendOp.h"

#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluatePairIncrementallyOn;
using optest::evaluatePairOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

std::unique_ptr<Operator> blend(double mix, const std::vector<optest::Setting>& more = {}) {
    auto op = makeOperator("Blend", more);
    // Set last, so the argument wins over a mix among the further settings.
    op->params().set("mix", mix);
    return op;
}

// a, and b: the same strands moved and widened, with other look channels.
struct BlendFixture {
    std::shared_ptr<StrandSet> a = wavyStrands({3, 4, 2});
    std::shared_ptr<StrandSet> b = optest::movedStrands(*a, {0, 1, 2}, {0.5f, 0.25f, -1.0f});

    BlendFixture() {
        for (float& w : b->widths.mutate(b->arrayMutex))
            w = 0.03f;
        // Melanin is on a alone, redness and roughness on b alone, so each side lacks something
        // the other has.
        a->addStrandChannel("melanin", 0.35f) = {0.6f, 0.7f, 0.8f};
        b->addStrandChannel("melaninRedness", 0.2f) = {0.5f, 0.5f, 0.5f};
        b->addStrandChannel("roughness", 0.7f) = {0.3f, 0.3f, 0.3f};
    }
};

void expectNearPoints(const StrandSet& actual, const StrandSet& expected, const char* what) {
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
    // indexing past the end of a shorter set.
    ASSERT_EQ(actual.pointCount(), expected.pointCount()) << what;
    for (uint64_t p = 0; p < actual.pointCount(); ++p) {
        EXPECT_NEAR(actual.points.get()[p].x, expected.points.get()[p].x, 1e-6f) << what << p;
        EXPECT_NEAR(actual.points.get()[p].y, expected.points.get()[p].y, 1e-6f) << what << p;
        EXPECT_NEAR(actual.points.get()[p].z, expected.points.get()[p].z, 1e-6f) << what << p;
        EXPECT_NEAR(actual.widths.get()[p], expected.widths.get()[p], 1e-7f) << what << p;
    }
}

TEST(BlendOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Blend",
        {{.name = "mix",
          .defaultValue = 0.5,
          .description = "0: a, 1: b (mappable, per point)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "profile",
          .defaultValue = Ramp(1.0f),
          .description = "Mix along the length, root to tip"},
         {.name = "include",
          .defaultValue = std::string("shapeAndLook"),
          .description = "What moves toward b: the shape (points, widths) and the look "
                         "(HairColor's color, melanin, redness, roughness), or the shape alone; "
                         "IDs and other channels always stay a's",
          .choices = {"shapeAndLook", "shape"}},
         {.name = "mixChannel",
          .defaultValue = std::string("blend"),
          .description = "Per-strand channel receiving the mix, e.g. for the shader (empty: none)",
          .advanced = true,
          .channel = ParamChannel::writes}});
    // Only a is declared as required, yet evaluating without b still throws, as the test on
    // missing inputs checks.
    EXPECT_TRUE(makeOperator("Blend")->inputRequired(0));
    EXPECT_FALSE(makeOperator("Blend")->inputRequired(1));
}

TEST(BlendOp, MixZeroKeepsAAndMixOneTakesBWithTheOtherSidesFallbacks) {
    const BlendFixture f;
    for (const char* name : {"colorR", "colorG", "colorB"})
        f.b->addStrandChannel(name, 0.4f);
    // The colour channels are on b alone, so at mix 0 the expected red is computed from strand 1's
    // melanin in a (0.7) and the redness fallback 0.2.
    const Vec3f aColour = hairColor(0.7f, 0.2f, Vec3f{1.0f, 1.0f, 1.0f});
    struct Case {
        double mix;
        std::shared_ptr<const StrandSet> points;
        float melanin;
        float redness;
        float roughness;
        float red;
    };
    // The look values are those of strand 1, with the fallback where a side lacks the channel:
    // melanin goes from a's 0.7 to the fallback 0.35, redness from the fallback 0.2 to b's 0.5.
    const Case cases[] = {
        {0.0, f.a, 0.7f, 0.2f, 0.7f, aColour.x},
        {1.0, f.b, 0.35f, 0.5f, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        const auto out = evaluatePairOn(*blend(c.mix), f.a, f.b);
        expectNearPoints(*out, *c.points, c.mix == 0.0 ? "mix 0" : "mix 1");
        EXPECT_EQ(out->ids.get(), f.a->ids.get());
        EXPECT_NEAR((*out->strandChannel("melanin"))[1], c.melanin, 1e-6f) << c.mix;
        EXPECT_NEAR((*out->strandChannel("melaninRedness"))[1], c.redness, 1e-6f) << c.mix;
        EXPECT_NEAR((*out->strandChannel("roughness"))[1], c.roughness, 1e-6f) << c.mix;
        ASSERT_NE(out->strandChannel("colorR"), nullptr) << "colour only on b reaches the output";
        EXPECT_NEAR((*out->strandChannel("colorR"))[1], c.red, 1e-6f) << c.mix;
        EXPECT_EQ(*out->strandChannel("blend"), std::vector<float>(3, static_cast<float>(c.mix)));
    }
}

TEST(BlendOp, AProfileFromRootToTipMixesPointsAndColourAlongTheStrand) {
    const BlendFixture f;
    for (const char* name : {"colorR", "colorG", "colorB"})
        f.a->addStrandChannel(name, 0.2f);
    // The profile scales the mix: with mix 0.5 the weight is 0 at the root and 0.5 at the tip.
    Ramp rising;
    rising.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto out = evaluatePairOn(*blend(0.5, {{"profile", rising}}), f.a, f.b);
    for (uint64_t i = 0; i < 3; ++i) {
        const uint64_t last = f.a->strandPointCount(i) - 1;
        EXPECT_EQ(out->strandPoints(i)[0], f.a->strandPoints(i)[0]) << i;
        const Vec3f tipA = f.a->strandPoints(i)[last];
        const Vec3f tipB = f.b->strandPoints(i)[last];
        EXPECT_NEAR(out->strandPoints(i)[last].x, tipA.x + (tipB.x - tipA.x) * 0.5f, 1e-6f) << i;
    }
    // A weight that varies along the strand gives each point its own colour, hence a point
    // channel; the strand channel then holds the strand's mean.
    const std::vector<float>* pointRed = out->pointChannel("colorR");
    ASSERT_NE(pointRed, nullptr);
    // b has neither colour nor melanin channels, so its colour is expected to be the default one,
    // although it does carry redness.
    const float bRed = defaultHairColor().x;
    EXPECT_EQ((*pointRed)[0], 0.2f) << "the root keeps a's colour";
    EXPECT_NEAR((*pointRed)[2], 0.2f + (bRed - 0.2f) * 0.5f, 1e-6f) << "the tip is mixed";
    // Strand 0 has 3 points: weights 0, 0.25, 0.5, mean 0.25.
    EXPECT_NEAR((*out->strandChannel("colorR"))[0], 0.2f + (bRed - 0.2f) * 0.25f, 1e-6f);
}

TEST(BlendOp, TheShapeAloneTouchesNoLookChannel) {
    const BlendFixture f;
    const auto out = evaluatePairOn(*blend(0.5, {{"include", std::string("shape")}}), f.a, f.b);
    EXPECT_EQ(out->strandChannelNames(), (std::vector<std::string>{"blend", "melanin"}));
    // Comparing data() demands that the melanin array is shared with a, not merely equal to a's.
    EXPECT_EQ(out->strandChannel("melanin")->data(), f.a->strandChannel("melanin")->data());
    EXPECT_NE(out->points.get(), f.a->points.get());
}

TEST(BlendOp, WidthsAreMixedOnlyWhenBothSidesHaveOnePerPoint) {
    const BlendFixture f;
    // Without widths on b there is nothing to mix toward, so even mix 1 has to keep a's.
    f.b->widths.mutate(f.b->arrayMutex).clear();
    const auto out = evaluatePairOn(*blend(1.0), f.a, f.b);
    EXPECT_EQ(out->widths.get(), f.a->widths.get());
    expectNearPoints(*evaluatePairOn(*blend(0.0), f.a, f.b), *f.a, "mix 0");
}

TEST(BlendOp, DifferingPointCountsAreResampledToTheLargerInFullRunsOnly) {
    const auto a = wavyStrands({10, 3});
    const auto b = wavyStrands({12, 3});
    const auto op = blend(0.5);
    // Strand 0 has 10 points in a and 12 in b and comes out with 12; strand 1 has 3 on both sides
    // and keeps them. An incremental run listing strand 0 reports itself as not handled, even
    // though the previous output already has 12 points.
    const auto out = evaluatePairOn(*op, a, b);
    EXPECT_EQ(out->strandPointCount(0), 12u);
    EXPECT_EQ(out->strandPointCount(1), 3u);
    EXPECT_FALSE(evaluatePairIncrementallyOn(*op, a, b, out, listed({0}), listed({})).handled);
}

TEST(BlendOp, RefusesDifferentStrandsAndMissingInputs) {
    const auto a = wavyStrands(3, 2);
    // Order matters as well as membership: the same strands in another order are refused just like
    // a shorter set.
    const auto reordered = std::make_shared<StrandSet>(a->subset({1, 0, 2}));
    const auto shorter = std::make_shared<StrandSet>(a->subset({0, 1}));
    const std::string different =
        "Blend: a and b must be the same strands (branch both from one node, e.g. Interpolate; "
        "no Scatter, Length cut or Merge in between)";
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*blend(0.5), a, reordered); }), different);
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*blend(0.5), a, shorter); }), different);
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*blend(0.5), a, nullptr); }),
              "Blend: input 1 is not connected");
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*blend(0.5), nullptr, a); }),
              "Blend: strands input not connected");
}

TEST(BlendOp, TheMixChannelIsNamedByMixChannel) {
    const BlendFixture f;
    f.a->addStrandChannel("tone", 0.9f);
    EXPECT_EQ(evaluatePairOn(*blend(0.5, {{"mixChannel", std::string("")}}), f.a, f.b)
                  ->strandChannel("blend"),
              nullptr);
    const auto out = evaluatePairOn(*blend(0.25, {{"mixChannel", std::string("tone")}}), f.a, f.b);
    EXPECT_EQ(*out->strandChannel("tone"), std::vector<float>(3, 0.25f));
}

TEST(BlendOp, IncrementalRunsRewriteTheListedStrandsAsAFullRunWould) {
    const BlendFixture f;
    for (const char* name : {"colorR", "colorG", "colorB"})
        f.a->addStrandChannel(name, 0.2f);
    Ramp rising;
    rising.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto op = blend(0.5, {{"profile", rising}});
    const auto previous = evaluatePairOn(*op, f.a, f.b);
    // a changes in strand 2 and b in strand 0, which leaves strand 1 as the one not listed for
    // either input.
    auto aMoved = optest::movedStrands(*f.a, {2}, {0.0f, 1.0f, 0.0f});
    (*aMoved->mutableStrandChannel("melanin"))[2] = 0.1f;
    const auto bMoved = optest::movedStrands(*f.b, {0}, {1.0f, 0.0f, 0.0f});
    for (const bool owns : {false, true}) {
        // Each round gets its own copy, because previous itself is used again after the loop.
        const auto previousCopy = std::make_shared<const StrandSet>(*previous);
        // Strand 2 is listed twice for a, yet the reported changes are the union of both lists,
        // ascending and without repeats.
        const auto run = evaluatePairIncrementallyOn(*op, aMoved, bMoved, previousCopy,
                                                     listed({2, 2}), listed({0}), owns);
        ASSERT_TRUE(run.handled) << owns;
        EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{0, 2}));
        const auto full = evaluatePairOn(*op, aMoved, bMoved);
        // These comparisons are exact: an incremental run has to give the very numbers of a full
        // one, not just near ones.
        EXPECT_EQ(run.output->points.get(), full->points.get()) << owns;
        EXPECT_EQ(run.output->widths.get(), full->widths.get()) << owns;
        for (const std::string& name : full->strandChannelNames())
            EXPECT_EQ(*run.output->strandChannel(name), *full->strandChannel(name)) << name;
        ASSERT_NE(full->pointChannel("colorR"), nullptr);
        EXPECT_EQ(*run.output->pointChannel("colorR"), *full->pointChannel("colorR"));
    }
    // Empty lists mean that nothing changed, and then the previous output itself comes back, not a
    // copy.
    const auto unchanged =
        evaluatePairIncrementallyOn(*op, f.a, f.b, previous, listed({}), listed({}));
    ASSERT_TRUE(unchanged.handled);
    EXPECT_EQ(unchanged.output, previous);
    EXPECT_TRUE(unchanged.changes.nothingChanged());
    // A null list is not an empty one: it does not say which strands of b changed, so the run is
    // not handled.
    EXPECT_FALSE(
        evaluatePairIncrementallyOn(*op, f.a, f.b, previous, listed({1}), nullptr).handled);
}

TEST(UnionOfIndices, TakesTheSmallerHeadAndEqualHeadsOnce) {
    // Both lists ascend. The heads 1 and 0 give 0, then 1 goes before 4; the equal 4s go in once
    // and both lists move on; 6 goes before 9, which is left over and added last.
    EXPECT_EQ(unionOfIndices({1, 4, 6}, {0, 4, 9}), (std::vector<uint32_t>{0, 1, 4, 6, 9}));
    EXPECT_EQ(unionOfIndices({}, {3}), std::vector<uint32_t>{3});
}

} // namespace
} // namespace velloran
