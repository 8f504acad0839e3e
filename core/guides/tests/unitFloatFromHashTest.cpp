#include "guides/unitFloatFromHash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(UnitFloatFromHash, TakesTheTop24BitsOfThePlainFinaliser) {
    // SplitMix64 started at 0 first outputs 0xE220A8397B1DCDAF: the finaliser of the golden
    // ratio.
    EXPECT_EQ(unitFloatFromHash(0x9E3779B97F4A7C15ull), static_cast<float>(0xE220A8) / 0x1p24f);
    // The finaliser maps 0 to 0; with the golden ratio added first (hashMix) it would not.
    EXPECT_EQ(unitFloatFromHash(0), 0.0f);
    EXPECT_LT(unitFloatFromHash(~0ull), 1.0f);
    EXPECT_GE(unitFloatFromHash(~0ull), 0.0f);
}

} // namespace
} // namespace velloran
