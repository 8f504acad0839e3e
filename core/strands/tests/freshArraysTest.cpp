#include "strands/detail/freshArrays.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velloran::detail {
namespace {

// Defaults that are not zero bytes, so a skipped construction or a stray touch shows.
struct Sample {
    float weight = 1.5f;
    int32_t label = 7;
};

class FreshArraysTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { setThreadCount(GetParam()); }
    void TearDown() override { setThreadCount(0); }
};

TEST_P(FreshArraysTest, ResizeFreshKeepsOldElementsAndInitialisesNewOnes) {
    const std::size_t large = 3 * freshStorageParallelBytes / sizeof(Sample) + 17;
    struct Case {
        std::size_t old;
        std::size_t n;
        bool reserved; // capacity for n before growing: the touched pages follow live elements
    };
    for (const Case c : {Case{0, 10, false}, Case{0, large, false}, Case{5, large, false},
                         Case{1001, large, true}, Case{large, 10, false}}) {
        std::vector<Sample> values;
        if (c.reserved)
            values.reserve(c.n);
        for (std::size_t i = 0; i < c.old; ++i)
            values.push_back({static_cast<float>(i), -static_cast<int32_t>(i)});
        resizeFresh(values, c.n);
        ASSERT_EQ(values.size(), std::max(c.old, c.n)) << c.old << " -> " << c.n;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Sample expected =
                i < c.old ? Sample{static_cast<float>(i), -static_cast<int32_t>(i)} : Sample{};
            ASSERT_EQ(values[i].weight, expected.weight) << "element " << i << " of " << c.n;
            ASSERT_EQ(values[i].label, expected.label) << "element " << i << " of " << c.n;
        }
    }
}

TEST_P(FreshArraysTest, PrefaultTouchesNothingOutsideItsRange) {
    const std::size_t bytes = 5 * freshStorageParallelBytes;
    std::vector<unsigned char> buffer(bytes, 0xab);
    // An unaligned range over several huge-page chunks, with guards on both sides.
    const std::size_t first = 4096 + 3;
    const std::size_t last = bytes - 4096 - 5;
    prefaultFreshStorage(buffer.data() + first, last - first);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (i < first || i >= last) {
            ASSERT_EQ(buffer[i], 0xab) << "byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, FreshArraysTest, ::testing::Values(1, 8));

} // namespace
} // namespace velloran::detail
