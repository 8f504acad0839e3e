/*
 * Fills vectors that use LargeBufferAllocator with block sizes on both sides of 2 MiB, and checks
 * that the values survive growth into a new block. On Linux it also checks that a large block
 * starts on a 2 MiB boundary.
 */
#include "app/lookdev/detail/LargeBufferAllocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::app::detail {
namespace {

using LargeFloats = std::vector<float, LargeBufferAllocator<float>>;

TEST(LargeBufferAllocator, BlocksOfEverySizeHoldWhatIsWritten) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    // Two sizes sit one float either side of 2 MiB; with zero bytes the vector starts empty, so
    // just the growth is tested.
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{4}, 2 * mib - 4, 2 * mib, 2 * mib + 4, 5 * mib + 12}) {
        SCOPED_TRACE(bytes);
        LargeFloats values(bytes / sizeof(float));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>(i % 1000);
        // Growing moves every value into a new block.
        values.resize(values.size() + 3 * mib / sizeof(float), -1.0f);
        for (std::size_t i = 0; i < bytes / sizeof(float); ++i)
            ASSERT_EQ(values[i], static_cast<float>(i % 1000)) << i;
        EXPECT_EQ(values.back(), -1.0f);
    }
}

#if defined(__linux__)
TEST(LargeBufferAllocator, LargeBlocksStartOnHugePageBoundaries) {
    // 3 x 2^20 floats of 4 bytes make 12 MiB.
    LargeFloats values(std::size_t{3} << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t{2} << 20), 0u);
}
#endif

} // namespace
} // namespace velloran::app::detail
