/*
 * Checks the conversion of float weights to 16 bits, where a stored w stands for (w + 1) / 65536
 * and the kept weights must add up to exactly one. The function also compacts the reference and
 * value arrays in place, so quantize() gives it copies it may overwrite and trims them to the
 * returned count. A table fixes the edge cases, and random sets check the sum.
 */
#include "operators/interpolate/quantizeWeights16.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

struct Quantized {
    std::size_t kept = 0;
    std::vector<uint32_t> references;
    std::vector<float> values;
    std::vector<uint16_t> weights;
};

Quantized quantize(const std::vector<float>& weights) {
    Quantized out;
    out.references.resize(weights.size());
    out.values.resize(weights.size());
    out.weights.assign(weights.size(), 0);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // References count from 10 and values in halves, so after compaction each entry still
        // shows which input it came from: 12 and 1.0 belong to index 2.
        out.references[i] = uint32_t(10 + i);
        out.values[i] = 0.5f * float(i);
    }
    out.kept = quantizeWeights16(out.references.data(), weights.data(), out.values.data(),
                                 weights.size(), out.weights.data());
    out.references.resize(out.kept);
    out.values.resize(out.kept);
    out.weights.resize(out.kept);
    return out;
}

TEST(quantizeWeights16, StoresWeightsWhoseDecodedSumIsExactlyOne) {
    struct Case {
        const char* what;
        std::vector<float> weights;
        std::vector<uint32_t> references;
        std::vector<float> values;
        std::vector<uint16_t> stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Three equal weights get 65536 / 3, rounded to 21845 units each, which leaves one over; the
    // first takes it, and storing units minus one gives 21845, 21844, 21844. A lone weight has all
    // 65536 units, which fits 16 bits only because of that minus one. Since a stored 0 already
    // means one unit, a weight that rounds to no units, such as 1e-9 beside 1, has to be dropped.
    const std::vector<Case> cases = {
        {"three equal: the remainder goes to the first",
         {1.0f, 1.0f, 1.0f},
         {10, 11, 12},
         {0.0f, 0.5f, 1.0f},
         {21845, 21844, 21844}},
        {"one weight is all of it", {0.25f}, {10}, {0.0f}, {65535}},
        {"a zero weight is dropped and the rest compacted",
         {1.0f, 0.0f, 1.0f},
         {10, 12},
         {0.0f, 1.0f},
         {32767, 32767}},
        {"negative and NaN weights are dropped",
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f},
         {12},
         {1.0f},
         {65535}},
        {"nothing positive", {0.0f, -2.0f}, {}, {}, {}},
        {"an infinite sum", {inf, 1.0f}, {}, {}, {}},
        {"a weight too small to round to one unit is dropped",
         {1.0f, 1e-9f},
         {10},
         {0.0f},
         {65535}},
    };
    for (const Case& c : cases) {
        const Quantized q = quantize(c.weights);
        EXPECT_EQ(q.kept, c.stored.size()) << c.what;
        EXPECT_EQ(q.references, c.references) << c.what;
        EXPECT_EQ(q.values, c.values) << c.what;
        EXPECT_EQ(q.weights, c.stored) << c.what;
    }
}

TEST(quantizeWeights16, RandomSetsOfUpTo66WeightsDecodeToExactlyOne) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> weight(0.0f, 3.0f);
    std::uniform_int_distribution<int> size(1, 66);
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<float> weights(std::size_t(size(random)));
        // Every third trial multiplies three draws, which makes many weights tiny beside a few
        // large ones and so puts more strain on the rounding.
        for (float& w : weights)
            w = trial % 3 == 0 ? weight(random) * weight(random) * weight(random) : weight(random);
        const Quantized q = quantize(weights);
        ASSERT_GT(q.kept, 0u);
        uint64_t total = 0;
        // Adding 1 undoes the stored offset, so the sum is in units of 1/65536.
        for (uint16_t w : q.weights)
            total += uint64_t(w) + 1;
        EXPECT_EQ(total, 65536u) << "trial " << trial;
    }
}

} // namespace
} // namespace velloran
