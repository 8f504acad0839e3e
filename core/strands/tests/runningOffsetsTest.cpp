/*
 * Checks writeRunningOffsets, which turns n counts into n + 1 offsets starting at 0, against a
 * plain serial sum. Sizes of none, one, a full block and two blocks plus a rest are run at several
 * thread counts, both into a fresh array and in place.
 */
#include "strands/detail/runningOffsets.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velloran::detail {
namespace {

TEST(RunningOffsets, MatchASerialRunningSumAtAnyThreadCount) {
    for (const std::size_t n :
         {std::size_t{0}, std::size_t{1}, runningOffsetBlock, 2 * runningOffsetBlock + 7}) {
        // The counts begin 0, 2, 4, 6, so the offsets begin 0, 0, 2, 6, 12.
        const auto count = [](std::size_t i) { return static_cast<uint64_t>((i * 7919) % 13); };
        std::vector<uint64_t> expected(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            expected[i + 1] = expected[i] + count(i);
        for (const std::size_t threads : {1, 2, 8}) {
            setThreadCount(threads);
            // One entry more than is written, filled with 99: the last must stay 99, and the first
            // must be set to 0.
            std::vector<uint64_t> out(n + 2, 99);
            writeRunningOffsets(out.data(), n, count);
            EXPECT_EQ(std::vector<uint64_t>(out.begin(), out.begin() + n + 1), expected)
                << n << " strands at " << threads << " threads";
            EXPECT_EQ(out[n + 1], 99u) << "wrote past the end";
            std::vector<uint64_t> inPlace(n + 1, 0);
            for (std::size_t i = 0; i < n; ++i)
                inPlace[i + 1] = count(i);
            // The counts sit in the output array, each in the slot its sum will take. A count must
            // therefore be read before that slot is overwritten, and not again afterwards.
            const uint64_t* counts = inPlace.data();
            writeRunningOffsets(inPlace.data(), n,
                                [counts](std::size_t i) { return counts[i + 1]; });
            EXPECT_EQ(inPlace, expected) << n << " counts summed in place at " << threads;
        }
    }
    setThreadCount(0);
}

} // namespace
} // namespace velloran::detail
