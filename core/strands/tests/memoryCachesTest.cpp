/*
 * Exercises the process-wide accounting of cache memory: memoryCacheBytes adds up what the
 * registered callbacks report and what the array pools hold spare, and clearMemoryCaches runs the
 * clearing callbacks and empties the pools. Entries made by one test are still called in later
 * ones, so their callbacks must stay valid and harmless after that test returns.
 */
#include "strands/memoryCaches.h"

#include "strands/detail/SharedArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace velloran {
namespace {

// The registry only grows and is process-wide, so each test starts from a cleared state and
// compares totals with what was there before.
TEST(MemoryCaches, CountsAndClearsEveryRegisteredCache) {
    clearMemoryCaches();
    const uint64_t before = memoryCacheBytes();
    // Shared ownership keeps these counters alive for the callbacks, which outlive this function.
    auto clearedA = std::make_shared<std::atomic<int>>(0);
    auto clearedB = std::make_shared<std::atomic<int>>(0);
    auto bytesA = std::make_shared<std::atomic<uint64_t>>(100);
    registerMemoryCache(
        "a",
        [clearedA, bytesA] {
            clearedA->fetch_add(1);
            bytesA->store(0);
        },
        [bytesA] { return bytesA->load(); });
    // Either callback may be empty. Without a byte count an entry adds nothing; without a clearing
    // callback its bytes stay in the total, hence the 7 + 7 + 1 left after clearing. A repeated
    // name replaces nothing.
    registerMemoryCache("clear only", [clearedB] { clearedB->fetch_add(1); }, {});
    registerMemoryCache("twice", {}, [] { return uint64_t{7}; });
    registerMemoryCache("twice", {}, [] { return uint64_t{7}; });
    registerMemoryCache(nullptr, {}, [] { return uint64_t{1}; });
    EXPECT_EQ(memoryCacheBytes(), before + 100 + 7 + 7 + 1);

    clearMemoryCaches();
    EXPECT_EQ(clearedA->load(), 1);
    EXPECT_EQ(clearedB->load(), 1);
    EXPECT_EQ(memoryCacheBytes(), before + 7 + 7 + 1);
    bytesA->store(40); // built again since
    EXPECT_EQ(memoryCacheBytes(), before + 40 + 7 + 7 + 1);
    clearMemoryCaches();
}

TEST(MemoryCaches, PoolSparesCountByCapacityAndAreReleased) {
    clearMemoryCaches();
    const uint64_t before = memoryCacheBytes();
    {
        // Leaving this scope destroys the array and its buffer becomes a pool spare, counted as
        // 1000000 reserved elements of 12 bytes, not the 400000 in use.
        std::mutex mutex;
        detail::SharedArray<Vec3f> array;
        std::vector<Vec3f>& points = array.mutate(mutex);
        points.reserve(1000000);
        points.resize(400000);
    }
    EXPECT_EQ(memoryCacheBytes(), before + 12000000);
    clearMemoryCaches();
    EXPECT_EQ(memoryCacheBytes(), before);

    {
        detail::SharedArray<float> array;
        array.allocate(std::size_t{1} << 20);
    }
    EXPECT_EQ(memoryCacheBytes(), before + (std::size_t{4} << 20));
    releaseArrayPools();
    EXPECT_EQ(memoryCacheBytes(), before);
}

TEST(MemoryCaches, CallbacksRunOutsideTheRegistryLock) {
    clearMemoryCaches();
    const uint64_t before = memoryCacheBytes();
    auto registered = std::make_shared<std::atomic<bool>>(false);
    // Would deadlock if the registry held its mutex while calling back.
    registerMemoryCache("registers while clearing",
                        [registered] {
                            // The flag limits this to the first clear; otherwise each later clear
                            // would add another 3 bytes to the totals.
                            if (!registered->exchange(true))
                                registerMemoryCache("late", {}, [] { return uint64_t{3}; });
                        },
                        {});
    clearMemoryCaches();
    EXPECT_TRUE(registered->load());
    EXPECT_EQ(memoryCacheBytes(), before + 3);

    auto thrown = std::make_shared<std::atomic<bool>>(false);
    // Throwing just once matters because the entry stays registered. The second query succeeding
    // shows that the exception left the registry usable.
    registerMemoryCache("throws once", {}, [thrown]() -> uint64_t {
        if (!thrown->exchange(true))
            throw std::runtime_error("busy");
        return 0;
    });
    EXPECT_THROW(memoryCacheBytes(), std::runtime_error);
    EXPECT_EQ(memoryCacheBytes(), before + 3);
}

} // namespace
} // namespace velloran
