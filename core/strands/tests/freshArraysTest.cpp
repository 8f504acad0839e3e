/*
 * Checks the helpers that grow, prefault and fill large arrays, with the thread count set to 1 and
 * to 8 so that serial and parallel runs must agree. Sizes are derived from
 * freshStorageParallelBytes, so the tests follow that threshold if it changes. The tests look for
 * elements left without their defaults, bytes changed outside a range, and array slots made twice
 * or not at all.
 */
#include "strands/detail/freshArrays.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace velloran::detail {
namespace {

// Defaults that are not zero bytes, so a skipped construction or a stray touch shows.
struct Sample {
    float weight = 1.5f;
    int32_t label = 7;
};

// The parameter is the thread count; TearDown sets it back to 0 so that it does not leak into
// other tests.
class FreshArraysTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { setThreadCount(GetParam()); }
    void TearDown() override { setThreadCount(0); }
};

TEST_P(FreshArraysTest, ResizeFreshKeepsOldElementsAndInitialisesNewOnes) {
    // Three times the threshold in bytes, plus 17 elements so that the array does not end on an
    // even split.
    const std::size_t large = 3 * freshStorageParallelBytes / sizeof(Sample) + 17;
    struct Case {
        std::size_t old;
        std::size_t n;
        bool reserved; // capacity for n before growing: the touched pages follow live elements
    };
    // The last case asks for fewer elements than exist: resizeFresh only grows, so the size stays
    // at the larger of the two.
    for (const Case c : {Case{0, 10, false}, Case{0, large, false}, Case{5, large, false},
                         Case{1001, large, true}, Case{large, 10, false}}) {
        std::vector<Sample> values;
        // With the capacity in place the vector grows without moving, so the new elements start
        // right behind 1001 live ones, in memory that must not be overwritten.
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

TEST_P(FreshArraysTest, HugePageAdviceKeepsWhatTheStorageHolds) {
    std::vector<unsigned char> buffer(5 * freshStorageParallelBytes);
    // Neighbouring bytes differ, so a page that was dropped and came back as zeros would show.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 31 + 7);
    // Begins 3 bytes in and ends 5 bytes early, so the advice has to cope with an unaligned range
    // over live data.
    adviseFreshHugePages(buffer.data() + 3, buffer.size() - 8);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], static_cast<unsigned char>(i * 31 + 7)) << "byte " << i;
}

TEST_P(FreshArraysTest, FreshVectorsConstructLikeVectorsSaveForUnconstructedElements) {
    // Two elements at construction, two from resize, one pushed at index 4 and one emplaced make
    // six; all but index 4 must hold the defaults 1.5 and 7.
    FreshVector<Sample> values(2);
    values.resize(4);
    values.push_back({2.0f, 3});
    values.emplace_back();
    const FreshVector<Sample> copy = values;
    for (const FreshVector<Sample>* v : {&std::as_const(values), &copy}) {
        ASSERT_EQ(v->size(), 6u);
        for (std::size_t i = 0; i < v->size(); ++i) {
            const Sample expected = i == 4 ? Sample{2.0f, 3} : Sample{};
            EXPECT_EQ((*v)[i].weight, expected.weight) << "element " << i;
            EXPECT_EQ((*v)[i].label, expected.label) << "element " << i;
        }
    }
    Sample raw{4.0f, 9};
    // Constructing from Unconstructed must leave the memory alone, so the 4 and 9 stay and are not
    // replaced by the defaults.
    FreshAllocator<Sample>().construct(&raw, Unconstructed{});
    EXPECT_EQ(raw.weight, 4.0f);
    EXPECT_EQ(raw.label, 9);
}

TEST_P(FreshArraysTest, UnconstructedVectorsLeaveTheirElementsToAParallelPass) {
    const std::size_t large = 3 * freshStorageParallelBytes / sizeof(Sample) + 17;
    for (const std::size_t n : {std::size_t{0}, std::size_t{10}, large}) {
        // The vector has its full size but its elements are not constructed, so they must not be
        // read before the pass below has written them.
        FreshVector<Sample> values = unconstructedVector<Sample>(n);
        ASSERT_EQ(values.size(), n);
        ASSERT_GE(values.capacity(), n);
        Sample* data = values.data();
        // Placement new starts each element's life in the raw storage, and each index belongs to
        // one iteration, so no locking is needed.
        parallelFor(
            0, n,
            [data](std::size_t i) {
                ::new (static_cast<void*>(data + i))
                    Sample{static_cast<float>(i), -static_cast<int32_t>(i)};
            },
            256);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(values[i].weight, static_cast<float>(i)) << "element " << i << " of " << n;
            ASSERT_EQ(values[i].label, -static_cast<int32_t>(i)) << "element " << i << " of " << n;
        }
    }
}

TEST_P(FreshArraysTest, SideBySideMakesEveryArrayOnceWhateverTheGroupsSize) {
    // Tries group sizes of nothing and of the parallel threshold, so the result must not depend on
    // how much data is announced.
    for (const uint64_t bytes : {uint64_t{0}, uint64_t{freshStorageParallelBytes}}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{37}}) {
            std::vector<int> made(count, 0);
            // Each call counts in its own slot, so calls may run at the same time. An array made
            // twice shows as 2 and a skipped one as 0.
            makeSideBySide(count, bytes, [&](std::size_t a) { ++made[a]; });
            EXPECT_EQ(made, std::vector<int>(count, 1)) << count << " arrays of " << bytes;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, FreshArraysTest, ::testing::Values(1, 8));

} // namespace
} // namespace velloran::detail
