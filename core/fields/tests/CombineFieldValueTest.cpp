/*
 * Checks the value and the upper bound that CombineFieldValue derives from its two inputs in each
 * mode, and the flags it passes on. The stub inputs carry a value and a bound that need not agree,
 * so a mix-up between the two shows in the result. The second input is either a field or, when
 * null, a constant.
 */
#include "fields/CombineFieldValue.h"

#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A field whose value and bound are chosen apart, varying along strands when asked.
class FixedField final : public FieldValue {
public:
    FixedField(float value, float bound, bool alongStrand = false)
        : value_(value), bound_(bound), alongStrand_(alongStrand) {}
    float atRoot(const StrandRoot&) const override { return value_; }
    float atStrand(const StrandSet&, uint64_t) const override { return value_; }
    float atPoint(const StrandSet&, uint64_t, uint64_t point) const override {
        return value_ + (alongStrand_ ? static_cast<float>(point) : 0.0f);
    }
    bool perPoint() const override { return alongStrand_; }
    float maxValue() const override { return bound_; }

private:
    float value_, bound_;
    bool alongStrand_;
};

TEST(CombineFieldValue, CombinesValuesAndBoundsByMode) {
    // Every case below has this first input: value 3, bound 4.
    const auto a = std::make_shared<const FixedField>(3.0f, 4.0f);
    struct Case {
        const char* what;
        CombineMode mode;
        float b, bBound;
        bool connected;
        float value, maxValue;
    };
    // Multiply gives 3 x 2 = 6 with bound 4 x 0.5 = 2. Subtracting a field of bound 0.3 leaves the
    // bound at 4, while bound -0.5 raises it to 4.5; a constant 1 is known exactly, so the bound
    // drops to 3. Mix at 0.5 gives 3 + (5 - 3) x 0.5 = 4 and takes the larger bound, 6.
    const Case cases[] = {
        {"multiply", CombineMode::multiply, 2.0f, 0.5f, true, 6.0f, 2.0f},
        {"add", CombineMode::add, 2.0f, 0.5f, true, 5.0f, 4.5f},
        {"subtract, b bound 0.3", CombineMode::subtract, 1.0f, 0.3f, true, 2.0f, 4.0f},
        {"subtract, b bound -0.5", CombineMode::subtract, 1.0f, -0.5f, true, 2.0f, 4.5f},
        {"subtract the constant", CombineMode::subtract, 1.0f, 1.0f, false, 2.0f, 3.0f},
        {"min", CombineMode::min, 2.0f, 5.0f, true, 2.0f, 4.0f},
        {"max", CombineMode::max, 2.0f, 5.0f, true, 3.0f, 5.0f},
        {"mix", CombineMode::mix, 5.0f, 6.0f, true, 4.0f, 6.0f},
        {"constant b", CombineMode::add, 0.25f, 0.25f, false, 3.25f, 4.25f},
        {"mode 9 gives a", CombineMode(9), 2.0f, 9.0f, true, 3.0f, 4.0f},
    };
    const StrandSet strands = testkit::indexedStrands({2});
    for (const Case& c : cases) {
        const auto b = c.connected ? std::make_shared<const FixedField>(c.b, c.bBound) : nullptr;
        // With a field connected, the constant is set to -100, so reading it by mistake would
        // spoil the expected results.
        const CombineFieldValue field(a, b, c.connected ? -100.0f : c.b, c.mode, 0.5f);
        EXPECT_EQ(field.atRoot({}), c.value) << c.what;
        EXPECT_EQ(field.atStrand(strands, 0), c.value) << c.what;
        EXPECT_EQ(field.atPoint(strands, 0, 1), c.value) << c.what;
        EXPECT_EQ(field.maxValue(), c.maxValue) << c.what;
    }
}

TEST(CombineFieldValue, AnswersTheFlagsAsItsInputsDo) {
    const auto plain = std::make_shared<const FixedField>(1.0f, 1.0f);
    const auto along = std::make_shared<const FixedField>(1.0f, 1.0f, true);
    const CombineFieldValue alone(plain, nullptr, 2.0f, CombineMode::add, 0.0f);
    EXPECT_FALSE(alone.perPoint());
    // FixedField overrides neither readsStrands nor isStrandLocal, so these two answers come from
    // the FieldValue defaults.
    EXPECT_TRUE(alone.readsStrands()) << "the base answer of its input";
    EXPECT_FALSE(alone.isStrandLocal());
    const CombineFieldValue withAlong(plain, along, 0.0f, CombineMode::add, 0.0f);
    EXPECT_TRUE(withAlong.perPoint());
    const StrandSet strands = testkit::indexedStrands({3});
    // The plain input gives 1 and the varying one 1 + 2 at point 2, which add up to 4.
    EXPECT_EQ(withAlong.atPoint(strands, 0, 2), 4.0f);
}

} // namespace
} // namespace velloran
