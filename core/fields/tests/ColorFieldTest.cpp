/*
 * Checks how ColorField joins a colour parameter with a field bound to the same name: the two are
 * multiplied per channel, per strand or per point. It also checks that strand locality follows the
 * bound field. Small stub fields supply values and flags that are easy to predict.
 */
#include "fields/ColorField.h"

#include "graph/FieldValue.h"
#include "graph/ParamSet.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Red growing with the strand index, green with the point.
class ShadeField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 0.0f; }
    float atStrand(const StrandSet&, uint64_t) const override { return 0.0f; }
    float maxValue() const override { return 1.0f; }
    bool isColor() const override { return true; }
    // Green is fixed at 1 here but follows the point index in colorAtPoint, so a result tells
    // which of the two was asked.
    Vec3f colorAtStrand(const StrandSet&, uint64_t strand) const override {
        return {static_cast<float>(strand), 1.0f, 0.5f};
    }
    Vec3f colorAtPoint(const StrandSet&, uint64_t strand, uint64_t point) const override {
        return {static_cast<float>(strand), static_cast<float>(point), 0.5f};
    }
};

TEST(ColorField, TintsTheColourByABoundField) {
    const StrandSet strands = testkit::indexedStrands({2, 3});
    ParamSet params;
    params.set("tint", Vec3f{0.5f, 0.25f, 2.0f});
    EXPECT_EQ(ColorField(params, "tint").atPoint(strands, 1, 2), (Vec3f{0.5f, 0.25f, 2.0f}));
    params.setField("tint", std::make_shared<const ShadeField>());
    const ColorField tinted(params, "tint");
    // Strand 1 has the shade (1, 1, 0.5), so the tint gives 0.5 x 1, 0.25 x 1 and 2 x 0.5. At
    // point 2 the green shade is 2, and 0.25 x 2 makes 0.5.
    EXPECT_EQ(tinted.atStrand(strands, 1), (Vec3f{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(tinted.atPoint(strands, 1, 2), (Vec3f{0.5f, 0.5f, 1.0f}));

    // With a field bound but no colour set, the colour factor counts as zero and the product is
    // black.
    ParamSet absent;
    absent.setField("tint", std::make_shared<const ShadeField>());
    EXPECT_EQ(ColorField(absent, "tint").atStrand(strands, 1), (Vec3f{0, 0, 0}));
}

TEST(ColorField, IsStrandLocalUnlessItsFieldSaysOtherwise) {
    class LocalityField final : public FieldValue {
    public:
        explicit LocalityField(bool local) : local_(local) {}
        float atRoot(const StrandRoot&) const override { return 0.0f; }
        float atStrand(const StrandSet&, uint64_t) const override { return 0.0f; }
        float maxValue() const override { return 1.0f; }
        bool isStrandLocal() const override { return local_; }

    private:
        bool local_;
    };
    // One ParamSet serves all three checks: first a plain colour with no field, which is
    // strand-local, then a field of each kind, the second binding replacing the first.
    ParamSet params;
    params.set("tint", Vec3f{1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(ColorField(params, "tint").isStrandLocal());
    params.setField("tint", std::make_shared<const LocalityField>(true));
    EXPECT_TRUE(ColorField(params, "tint").isStrandLocal());
    params.setField("tint", std::make_shared<const LocalityField>(false));
    EXPECT_FALSE(ColorField(params, "tint").isStrandLocal());
}

} // namespace
} // namespace velloran
