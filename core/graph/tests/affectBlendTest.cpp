/*
 * Checks how affectBlend mixes an operator's input strands with its result: weight 0 gives the
 * input, weight 1 the result. The tests on the small fixture build a ParamSet with a constant
 * weight, or with a RootToTipField set on it, and blendAt turns that into the ScalarField which
 * affectBlend reads. Floats are compared exactly, so expected values must be computed with the
 * same arithmetic as the blend. Comparing addresses shows which arrays are still shared with the
 * input.
 */
#include "graph/affectBlend.h"
#include "graph/FieldValue.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

using testkit::indexedStrands;

// Input: strands of 4, 3 and 5 points, point k at (k, 2k, 3k) with width 0.5 + k. The result
// moves every point by (8, 8, 8), adds 4 to every width and changes three per-strand channels
// and one per-point channel; a second per-point channel is shared untouched.
struct BlendFixture {
    std::shared_ptr<StrandSet> input;
    std::shared_ptr<StrandSet> result;

    BlendFixture() : input(std::make_shared<StrandSet>(indexedStrands({4, 3, 5}))) {
        input->addStrandChannel("clumpId", 0.0f) = {5, 6, 7};
        input->addStrandChannel("Id", 0.0f) = {0, 0, 0};
        input->addStrandChannel("length", 0.0f) = {1, 1, 1};
        auto& u = input->addPointChannel("tubeU", 0.0f);
        for (std::size_t k = 0; k < u.size(); ++k)
            u[k] = static_cast<float>(k);
        input->addPointChannel("shared", 3.0f);

        // The copy is made once the input has all its channels, so both sets have the same layout
        // and start out sharing arrays. Each change below must go through a mutating accessor,
        // which leaves the input's values as they were.
        result = std::make_shared<StrandSet>(*input);
        for (Vec3f& p : result->points.mutate(result->arrayMutex))
            p += Vec3f{8, 8, 8};
        // Moving points makes values derived from them, such as the bounds, out of date, so the
        // caches are dropped after the change.
        result->invalidateCaches();
        for (float& w : result->widths.mutate(result->arrayMutex))
            w += 4.0f;
        *result->mutableStrandChannel("clumpId") = {50, 60, 70};
        *result->mutableStrandChannel("Id") = {8, 8, 8};
        *result->mutableStrandChannel("length") = {9, 9, 9};
        for (float& u : *result->mutablePointChannel("tubeU"))
            u += 8.0f;
    }
};

std::shared_ptr<const StrandSet> blendAt(const BlendFixture& f, ParamSet params) {
    ScalarField field(params, "affect", nullptr, nullptr);
    return affectBlend(f.input, f.result, field);
}

ParamSet constantAffect(double w) {
    ParamSet params;
    params.set("affect", w);
    return params;
}

// Keep this form: s * (1 - w) + r * w is equal on paper but can round differently, and the exact
// comparisons would then fail.
float lerp(float s, float r, float w) { return s + (r - s) * w; }

TEST(AffectBlend, AConstantWeightMixesEveryChangedArray) {
    const BlendFixture f;
    const auto blended = blendAt(f, constantAffect(0.25));
    ASSERT_TRUE(blended);
    // At weight 0.25 a quarter of each change arrives: the shift of 8 becomes 2, the 4 added to
    // the widths becomes 1, and the 8 added to tubeU becomes 2.
    for (uint64_t k = 0; k < f.input->pointCount(); ++k) {
        const float x = static_cast<float>(k);
        EXPECT_EQ(blended->points.get()[k], (Vec3f{x + 2, 2 * x + 2, 3 * x + 2})) << k;
        EXPECT_EQ(blended->widths.get()[k], 0.5f + x + 1.0f) << k;
        EXPECT_EQ((*blended->pointChannel("tubeU"))[k], x + 2.0f) << k;
    }
    // A mixed id would name another clump or none, so clumpId is taken whole from one side, here
    // the input. The channel called just "Id" is mixed like a plain number, 0 towards 8 giving 2,
    // and length goes from 1 towards 9, giving 3.
    EXPECT_EQ(*blended->strandChannel("clumpId"), (std::vector<float>{5, 6, 7})) << "ids switch";
    EXPECT_EQ(*blended->strandChannel("Id"), (std::vector<float>{2, 2, 2})) << "Id alone blends";
    EXPECT_EQ(*blended->strandChannel("length"), (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(blended->pointChannel("shared"), f.input->pointChannel("shared"))
        << "an untouched channel stays shared";
    // The addresses are compared because equal contents would not show that the unchanged arrays
    // are shared.
    EXPECT_EQ(&blended->ids.get(), &f.input->ids.get());
    EXPECT_EQ(&blended->roots.get(), &f.input->roots.get());
    EXPECT_EQ(f.result->points.get()[0], (Vec3f{8, 8, 8})) << "the result is left alone";
    // Coordinates grow with the point index, so the last point is the maximum: (11, 22, 33) plus 2
    // gives (13, 24, 35). Bounds carried over from the result would give (19, 30, 41).
    const StrandSet::Extent extent = blended->extent();
    EXPECT_EQ(extent.max, blended->points.get().back()) << "no stale bounds from the result";
}

TEST(AffectBlend, IdChannelsSwitchAtOneHalf) {
    const BlendFixture f;
    struct Case {
        double w;
        float clumpId;
        float Id;
    };
    // Exactly 0.5 already takes the result's clumpId, 50, while 0.49 still gives the input's 5.
    const Case cases[] = {{0.49, 5, lerp(0, 8, 0.49f)}, {0.5, 50, 4}, {0.0, 5, 0}, {1.0, 50, 8}};
    for (const Case& c : cases) {
        const auto blended = blendAt(f, constantAffect(c.w));
        ASSERT_TRUE(blended);
        EXPECT_EQ((*blended->strandChannel("clumpId"))[0], c.clumpId) << c.w;
        EXPECT_EQ((*blended->strandChannel("Id"))[0], c.Id) << c.w;
    }
}

// 1 at the root, 0 at the tip; per strand 1.
class RootToTipField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 1.0f; }
    float atStrand(const StrandSet&, uint64_t) const override { return 1.0f; }
    // The point index counts from the strand's root. A strand of 4 points gets 1, 2/3, 1/3 and 0.
    // A strand needs at least two points, since a single one would divide zero by zero.
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override {
        const uint64_t last = strands.strandPointCount(strand) - 1;
        return 1.0f - static_cast<float>(point) / static_cast<float>(last);
    }
    bool perPoint() const override { return true; }
    float maxValue() const override { return 1.0f; }
};

TEST(AffectBlend, APerPointFieldWeighsEachPoint) {
    const BlendFixture f;
    ParamSet params = constantAffect(1.0);
    // The constant is 1, so the field's own values are the weights.
    params.setField("affect", std::make_shared<const RootToTipField>());
    const auto blended = blendAt(f, params);
    ASSERT_TRUE(blended);
    // There is one more offset than there are strands: counts 4, 3 and 5 give 0, 4, 7, 12, so the
    // tips are points 3, 6 and 11.
    const auto& offsets = f.input->offsets.get();
    for (uint64_t i = 0; i < f.input->strandCount(); ++i) {
        const uint64_t root = offsets[i];
        const uint64_t tip = offsets[i + 1] - 1;
        EXPECT_EQ(blended->points.get()[root], f.result->points.get()[root]) << i;
        EXPECT_EQ(blended->points.get()[tip], f.input->points.get()[tip]) << i;
        EXPECT_EQ(blended->widths.get()[tip], f.input->widths.get()[tip]) << i;
        EXPECT_EQ((*blended->pointChannel("tubeU"))[tip], (*f.input->pointChannel("tubeU"))[tip]);
        EXPECT_EQ((*blended->strandChannel("length"))[i], 9.0f) << "per strand the weight is 1";
    }
    // Written the way the field computes it, so that the rounding matches: 2/3 of the way from 1
    // to 9, about 6.33.
    const float w = 1.0f - 1.0f / 3.0f;
    EXPECT_EQ(blended->points.get()[1].x, lerp(1.0f, 9.0f, w)) << "second point of the first";
}

TEST(AffectBlend, RefusesResultsOfAnotherLayout) {
    const BlendFixture f;
    // Each set differs in one way: shorter has 11 points instead of 12, moved has the same totals
    // but other strand boundaries, and renamed changes only one strand id. These and a null result
    // must give a null pointer, not an exception.
    auto shorter = std::make_shared<StrandSet>(indexedStrands({4, 3, 4}));
    auto moved = std::make_shared<StrandSet>(indexedStrands({3, 4, 5}));
    auto renamed = std::make_shared<StrandSet>(*f.result);
    renamed->ids.mutate(renamed->arrayMutex)[1] = 7;
    ParamSet params = constantAffect(0.5);
    for (const auto& result : {std::shared_ptr<StrandSet>(), shorter, moved, renamed}) {
        ScalarField field(params, "affect", nullptr, nullptr);
        EXPECT_FALSE(affectBlend(f.input, result, field));
    }
}

TEST(AffectBlend, ManyStrandsBlendLikeFew) {
    const std::vector<uint64_t> counts(1000, 6);
    auto input = std::make_shared<StrandSet>(indexedStrands(counts));
    auto result = std::make_shared<StrandSet>(*input);
    for (Vec3f& p : result->points.mutate(result->arrayMutex))
        p = p * 2.0f;
    result->invalidateCaches();
    ParamSet params = constantAffect(1.0);
    params.setField("affect", std::make_shared<const RootToTipField>());
    ScalarField field(params, "affect", nullptr, nullptr);
    const auto blended = affectBlend(input, result, field);
    ASSERT_TRUE(blended);
    EXPECT_EQ(&blended->widths.get(), &input->widths.get()) << "widths were not changed";
    // With 6 points in each strand, k % 6 is the point's index from its root, so the weights run
    // 1, 0.8, 0.6, 0.4, 0.2, 0. ASSERT stops at the first mismatch instead of reporting up to
    // 6000.
    for (uint64_t k = 0; k < input->pointCount(); ++k) {
        const float w = 1.0f - static_cast<float>(k % 6) / 5.0f;
        const Vec3f s = input->points.get()[k];
        const Vec3f r = result->points.get()[k];
        ASSERT_EQ(blended->points.get()[k],
                  (Vec3f{lerp(s.x, r.x, w), lerp(s.y, r.y, w), lerp(s.z, r.z, w)}))
            << k;
    }
}

} // namespace
} // namespace velloran
