/*
 * Checks splitPlan, which turns the Split operator's four weights into cumulative shares and a
 * fallback output, and outputFor, which picks an output for one strand from that plan. Each test
 * builds a ParamSet through weights(), makes a plan over wavy strands and compares the result with
 * worked cases. Map mode is driven by ValuesField, which hands each strand a chosen value; random
 * mode is checked by counts and by following strands through a reordered subset.
 */
#include "operators/SplitPlan.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// The select value of strand i is values[i].
class ValuesField final : public FieldValue {
public:
    explicit ValuesField(std::vector<float> values) : values_(std::move(values)) {}
    float atRoot(const StrandRoot&) const override { return 0.0f; }
    // Indexed without a bounds check, so the vector needs one value for each strand of the set
    // being planned.
    float atStrand(const StrandSet&, uint64_t strand) const override { return values_[strand]; }
    float maxValue() const override { return 1.0f; }
    bool isStrandLocal() const override { return true; }

private:
    std::vector<float> values_;
};

// Starts from the registered Split operator's own parameters, so mode, select and seed keep their
// defaults unless a test sets them.
ParamSet weights(double a, double b, double c, double d) {
    ParamSet params = optest::makeOperator("Split")->params();
    params.set("weightA", a);
    params.set("weightB", b);
    params.set("weightC", c);
    params.set("weightD", d);
    return params;
}

TEST(SplitPlan, SharesRunUpToOneFromTheLastOutputWithAWeight) {
    const auto strands = optest::wavyStrands(1, 2);
    struct Case {
        double a, b, c, d;
        std::array<float, 4> share;
        int32_t fallback;
    };
    // Shares are running sums over the total. For weights 1, 0, 3, 0 the total is 4: a ends at
    // 0.25, b adds nothing and stays at 0.25, c reaches 1 and, as the last output with a weight,
    // is the fallback 2; d then stays at 1.
    const Case cases[] = {
        {1, 1, 0, 0, {0.5f, 1, 1, 1}, 1}, {1, 0, 3, 0, {0.25f, 0.25f, 1, 1}, 2},
        {0, 0, 0, 2, {0, 0, 0, 1}, 3},    {2, 1, 1, 0, {0.5f, 0.75f, 1, 1}, 2},
        {-1, 1, 0, 0, {0, 1, 1, 1}, 1}, // clamped to 0
        {0, 0, 0, 0, {0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        const SplitPlan plan = splitPlan(weights(c.a, c.b, c.c, c.d), nullptr, *strands);
        // Exact comparison works here because 0.25, 0.5 and 0.75 have exact float forms.
        EXPECT_EQ(plan.share, c.share) << c.a << " " << c.b << " " << c.c << " " << c.d;
        EXPECT_EQ(plan.fallback, c.fallback);
    }
}

TEST(SplitPlan, AValueGoesToTheOutputWhoseIntervalHoldsIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values{-1.0f, 0.0f, 0.2f, 0.5f, 0.7f, 1.0f, 2.0f, nan};
    auto strands = optest::wavyStrands(values.size(), 2);
    struct Case {
        const char* name;
        ParamSet params;
        std::vector<int32_t> outputs;
    };
    // a [0, 0.5), b none, c [0.5, 1): a value on a boundary goes to the next output with a
    // share; 1 and above, or NaN, to the last one.
    const Case cases[] = {
        {"a and c", weights(1, 0, 1, 0), {0, 0, 0, 2, 2, 2, 2, 2}},
        {"b and c", weights(0, 1, 1, 0), {1, 1, 1, 2, 2, 2, 2, 2}},
        {"a only", weights(1, 0, 0, 0), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"no weight", weights(0, 0, 0, 0), {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Copied by value because the loop completes the parameters of each case, while the table is
    // const.
    for (Case c : cases) {
        c.params.set("mode", std::string("map"));
        c.params.set("select", 1.0);
        c.params.setField("select", std::make_shared<ValuesField>(values));
        const SplitPlan plan = splitPlan(c.params, nullptr, *strands);
        // With no weight the plan's fallback is -1, as the test above shows, yet outputFor must
        // still answer 0, a usable output index.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(plan.outputFor(*strands, i), c.outputs[i])
                << c.name << ", value " << values[i];
    }
}

TEST(SplitPlan, AtRandomAStrandsOutputFollowsItsIdAndSeed) {
    const auto strands = optest::wavyStrands(3000, 2);
    // The subset puts strand 2999 at index 0, 17 at index 1 and so on, so an output chosen by
    // index instead of id would show up below.
    const auto reordered = strands->subset({2999, 17, 5, 1200});
    const SplitPlan plan = splitPlan(weights(1, 1, 1, 0), nullptr, *strands);
    std::array<int, 4> counts{};
    for (uint64_t i = 0; i < 3000; ++i)
        ++counts[static_cast<std::size_t>(plan.outputFor(*strands, i))];
    // Three equal weights over 3000 strands give about 1000 each; independent draws would spread
    // by about 26, so 100 leaves ample room.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(counts[k], 1000, 100) << k;
    EXPECT_EQ(counts[3], 0);
    const uint64_t original[] = {2999, 17, 5, 1200};
    for (uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(plan.outputFor(reordered, i), plan.outputFor(*strands, original[i]));
    ParamSet seeded = weights(1, 1, 1, 0);
    seeded.set("seed", 8LL);
    const SplitPlan other = splitPlan(seeded, nullptr, *strands);
    int moved = 0;
    for (uint64_t i = 0; i < 3000; ++i)
        moved += other.outputFor(*strands, i) != plan.outputFor(*strands, i) ? 1 : 0;
    // If the new seed draws afresh, a strand keeps its output one time in three, so about 2000 of
    // 3000 should move.
    EXPECT_GT(moved, 1500);
}

TEST(SplitPlan, ReadsSelectAndSeedOnlyWhenSomeWeightIsPositive) {
    const auto strands = optest::wavyStrands(4, 2);
    ParamSet params = weights(0, 0, 0, 0);
    params.set("mode", std::string("map"));
    // A map this build cannot resolve: reading it would throw.
    params.set("select", MapRef{});
    // The log collects the names of the parameters read, so the zero counts below show that
    // planning stopped before it reached select or seed.
    params.readLog = std::make_shared<ParamSet::ReadLog>();
    EXPECT_EQ(splitPlan(params, nullptr, *strands).fallback, -1);
    EXPECT_EQ(params.readLog->names.count("select"), 0u);
    EXPECT_EQ(params.readLog->names.count("seed"), 0u);
    // One positive weight is enough to make the plan read select, and the unresolvable map then
    // throws.
    params.set("weightB", 1.0);
    EXPECT_THROW(splitPlan(params, nullptr, *strands), GraphError);

    ParamSet bad = weights(1, 1, 0, 0);
    bad.set("mode", std::string("share"));
    EXPECT_EQ(optest::thrownMessage([&] { splitPlan(bad, nullptr, *strands); }),
              "Split: mode must be random or map");
}

} // namespace
} // namespace velloran
