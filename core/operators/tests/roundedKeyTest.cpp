/*
 * Checks the rounding of a float to a 64-bit integer key, with an empty optional where the result
 * would not fit.
 */
#include "operators/clump/roundedKey.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

TEST(RoundedKey, RoundsHalvesAwayFromZeroAndRefusesWhatLlroundCannotHold) {
    struct Case {
        float value;
        std::optional<int64_t> key;
    };
    // The range is lopsided: -2^63 is the lowest int64_t and has a key, while 2^63 is one more
    // than the highest and has none. Both are exact as floats, so the hex literals hit the limits
    // precisely. Halves move away from zero, so 2.5 gives 3 and -0.5 gives -1.
    const Case cases[] = {
        {2.4f, 2},
        {1.6f, 2},
        {2.5f, 3},
        {-0.4f, 0},
        {-0.5f, -1},
        {-7.5f, -8},
        {0x1p62f, int64_t{1} << 62},
        {-0x1p63f, std::numeric_limits<int64_t>::min()},
        {0x1p63f, std::nullopt},
        {1e30f, std::nullopt},
        {-1e30f, std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundedKey(c.value), c.key) << c.value;
}

} // namespace
} // namespace velloran
