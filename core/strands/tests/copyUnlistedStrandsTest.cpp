/*
 * Checks that copyUnlistedStrands copies the values of every strand except those in a sorted list,
 * whose destination must stay untouched.
 */
#include "strands/copyUnlistedStrands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velloran {
namespace {

TEST(CopyUnlistedStrands, CopiesEveryStrandButTheListedOnesAcrossBlocks) {
    // Strands of 0 to 4 values, over three of the copy's blocks.
    const uint64_t strands = 10000;
    // Lengths cycle through 0, 1, 2, 3, 4, so the offsets begin 0, 0, 1, 3, 6, 10, 10 and empty
    // strands turn up throughout.
    std::vector<uint64_t> offsets{0};
    for (uint64_t s = 0; s < strands; ++s)
        offsets.push_back(offsets.back() + s % 5);
    std::vector<float> from(offsets.back());
    for (std::size_t k = 0; k < from.size(); ++k)
        from[k] = static_cast<float>(k);

    const std::vector<std::vector<uint32_t>> lists = {
        {},
        {0},
        {9999},
        {4095, 4096, 4096, 8191}, // either side of block borders, one repeated
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 4100, 9998},
    };
    for (const std::vector<uint32_t>& listed : lists) {
        // The source holds no negative value, so a remaining -1 can only mean that the element was
        // not written.
        std::vector<float> to(from.size(), -1.0f);
        copyUnlistedStrands(offsets.data(), strands, listed, from.data(), to.data());
        for (uint64_t s = 0; s < strands; ++s) {
            // The binary search relies on the lists being in ascending order; repeats do no harm.
            const bool isListed = std::binary_search(listed.begin(), listed.end(), s);
            for (uint64_t k = offsets[s]; k < offsets[s + 1]; ++k)
                ASSERT_EQ(to[k], isListed ? -1.0f : from[k])
                    << "strand " << s << " of a list of " << listed.size();
        }
    }
}

} // namespace
} // namespace velloran
