/*
 * Runs entryValues over ranges of entry numbers, given as first and count, and checks both the
 * returned flag and the whole output buffer.
 */
#include "operators/interpolate/entryValues.h"

#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(entryValues, ZeroesTheOutputAndCopiesTheTwistsOfTheRange) {
    BindingChunk chunk;
    chunk.twistEntries = {1, 4, 5, 9};
    chunk.twistValues = {0.1f, 0.4f, 0.5f, 0.9f};
    struct Case {
        std::size_t first;
        std::size_t count;
        bool found;
        std::vector<float> values;
    };
    // First 4 and count 3 cover entries 4, 5 and 6: the first two have twists, so the output is
    // 0.4, 0.5, 0. Range 6 to 8 falls between entries 5 and 9, hence false and zeros.
    const std::vector<Case> cases = {
        {0, 3, true, {0.0f, 0.1f, 0.0f}},  {4, 3, true, {0.4f, 0.5f, 0.0f}},
        {6, 3, false, {0.0f, 0.0f, 0.0f}}, {9, 1, true, {0.9f}},
        {10, 2, false, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Prefilled with 7 so that a slot entryValues leaves unwritten differs from the expected
        // zero.
        std::vector<float> out(c.count, 7.0f);
        EXPECT_EQ(entryValues(chunk, c.first, c.count, out.data()), c.found) << c.first;
        EXPECT_EQ(out, c.values) << c.first;
    }
}

} // namespace
} // namespace velloran
