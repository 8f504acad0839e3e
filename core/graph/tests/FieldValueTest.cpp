/*
 * Checks the answers that FieldValue gives when a subclass defines only its three required
 * methods, and how a constant field differs from them. The small subclass returns the strand
 * index, so a result shows which strand was asked.
 */
#include "graph/FieldValue.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Only what a field kind must define: the strand index.
class StrandIndexField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 0.0f; }
    float atStrand(const StrandSet&, uint64_t strand) const override {
        return static_cast<float>(strand);
    }
    float maxValue() const override { return 1.0f; }
};

TEST(FieldValue, BaseAnswersAreTheCautiousOnes) {
    const StrandSet strands = testkit::indexedStrands({3, 4});
    const StrandIndexField field;
    // Calls go through the base type, the way code that knows only FieldValue makes them.
    const FieldValue& base = field;
    EXPECT_TRUE(base.readsStrands());
    EXPECT_FALSE(base.isStrandLocal());
    EXPECT_FALSE(base.isColor());
    EXPECT_FALSE(base.scalarField());
    EXPECT_FALSE(base.perPoint());
    // The default ignores the point index: point 2 of strand 1 yields 1, the strand's value, and
    // the colour repeats it in all three parts.
    EXPECT_EQ(base.atPoint(strands, 1, 2), 1.0f) << "per point is per strand";
    EXPECT_EQ(base.colorAtPoint(strands, 1, 2), (Vec3f{1, 1, 1}));
    EXPECT_EQ(base.colorAtStrand(strands, 0), (Vec3f{0, 0, 0}));
    EXPECT_NO_THROW(base.validate(strands));

    const auto constant = constantField(0.75f);
    EXPECT_EQ(constant->atPoint(strands, 0, 2), 0.75f);
    EXPECT_EQ(constant->maxValue(), 0.75f);
    // A constant needs no strands, so it overrides the cautious answers and reports itself as
    // strand-local.
    EXPECT_FALSE(constant->readsStrands());
    EXPECT_TRUE(constant->isStrandLocal());
    EXPECT_FALSE(constant->perPoint());
}

} // namespace
} // namespace velloran
