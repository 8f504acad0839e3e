/*
 * Runs the Longest kernel over a list of strand indices and checks the single float it leaves in
 * its output slot. longestOf uploads the list behind some leading words and passes its start and
 * size in the block, while serialLongest walks the same list on the CPU for comparison. Both read
 * the fixture's current strands, so useStrands must come before either when a test brings its own.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace velloran::gpu {
namespace {

// Words before the list, so that it starts past word 0.
constexpr uint32_t listAt = 7;

class LongestKernel : public test::KernelTest {
protected:
    float longestOf(const std::vector<uint32_t>& list) {
        // The words before the list are nonzero, so a kernel that ignored the start offset would
        // read them as strand indices.
        std::vector<uint32_t> words(listAt, 0x3f800000u);
        words.insert(words.end(), list.begin(), list.end());
        uploadWords(slot::fieldPrograms, words);
        // The slot starts out nonzero, so the zero expected for an empty list can only come from a
        // write by the kernel.
        uploadWords(slot::longest, {0x7fbad000u, 0, 0, 0});
        LookBlock block;
        block.strandCount = static_cast<uint32_t>(engine->strandCount);
        block.aux = {listAt, static_cast<uint32_t>(list.size()), 0, 0};
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::longest;
        bindings.aux0 = slot::fieldPrograms;
        run(kernel::Longest, block, bindings);
        return readFloats(slot::longest, 1)[0];
    }

    float serialLongest(const std::vector<uint32_t>& list) const {
        float longest = 0.0f;
        for (const uint32_t s : list)
            longest = std::max(
                longest, polylineLength(strands->strandPoints(s), strands->strandPointCount(s)));
        return longest;
    }
};

TEST_F(LongestKernel, CoversEveryListedStrandPastTheGroupSize) {
    std::vector<uint64_t> counts(600);
    for (std::size_t s = 0; s < counts.size(); ++s)
        counts[s] = 1 + (s * 7) % 23;
    counts[599] = 60; // the longest of all, left out of the list
    counts[577] = 40; // the longest listed, far past the first 256 entries
    useStrands(optest::wavyStrands(counts));
    std::vector<uint32_t> list;
    // Odd indices from 1 to 597 give 299 entries. Strand 577 is entry 288, so a kernel that
    // stopped after 256 would miss the maximum, and one that ignored the list would return strand
    // 599.
    for (uint32_t s = 1; s < 599; s += 2)
        list.push_back(s);
    ASSERT_GT(list.size(), 256u);
    const float longest = longestOf(list);
    EXPECT_NEAR(longest, serialLongest(list), 1e-5f * serialLongest(list));
    EXPECT_NEAR(longest, polylineLength(strands->strandPoints(577), 40), 1e-5f * longest);
    EXPECT_LT(longest, polylineLength(strands->strandPoints(599), 60));
}

TEST_F(LongestKernel, AnEmptyListOrSinglePointsGiveZero) {
    // Comparing bits demands a positive zero; a float comparison would let -0 through.
    EXPECT_EQ(std::bit_cast<uint32_t>(longestOf({})), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(longestOf(
                  {test::fixture::onePoint, test::fixture::empty, test::fixture::collapsed})),
              0u);
    EXPECT_NEAR(longestOf({test::fixture::onePoint, test::fixture::upright}),
                serialLongest({test::fixture::upright}), 1e-6f);
}

} // namespace
} // namespace velloran::gpu
