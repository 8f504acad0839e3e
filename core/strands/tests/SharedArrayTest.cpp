/*
 * Exercises a copy-on-write array, the pool that recycles its large vectors, and the parallel
 * loops and copies beneath them. Copies of an array share one vector until mutate gives the writer
 * its own, and a large vector goes back to the pool when its last holder lets go. Data pointers
 * tell a copy from a reuse, and the 0, 1, 2, ... pattern of countingArray tells recycled memory
 * from filled memory. The pool is one instance per element type, so tests clear it wherever
 * leftovers would change a result. The last tests run the same steps from several threads.
 */
#include "strands/detail/SharedArray.h"
#include "strands/detail/keepSparesInBackground.h"

#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace velloran::detail {
namespace {

// 4 MiB divided by 4 bytes. Whole numbers up to 2^24 are exact in a float, so the counting pattern
// stays exact at this size and at eight times it.
constexpr std::size_t poolFloats = poolThresholdBytes / sizeof(float); // 1,048,576

// A private array of n floats 0, 1, 2, ...
SharedArray<float> countingArray(std::size_t n) {
    SharedArray<float> array;
    // The memory may come from the pool with old values in it, so each element is written before
    // the array is handed out.
    float* values = array.allocate(n);
    std::iota(values, values + n, 0.0f);
    return array;
}

class SharedArrayTest : public ::testing::Test {
protected:
    // The pool outlives a test. Without clearing it on both sides, a spare left by one test could
    // serve an allocation in the next and upset its counts.
    void SetUp() override { ArrayPool<float>::instance().releaseSpare(); }
    void TearDown() override { ArrayPool<float>::instance().releaseSpare(); }
    // Handed to mutate and appendFrom, which take the lock to guard the change from shared to
    // private.
    std::mutex mutex;
};

TEST_F(SharedArrayTest, MutateCopiesOnlyWhileShared) {
    SharedArray<float> source = countingArray(10);
    SharedArray<float> copy(source);
    EXPECT_FALSE(source.isUnique());
    EXPECT_FALSE(copy.isUnique());
    EXPECT_EQ(copy.get().data(), source.get().data());

    std::vector<float>& written = copy.mutate(mutex);
    EXPECT_NE(written.data(), source.get().data());
    EXPECT_EQ(written, source.get());
    written[3] = -1.0f;
    EXPECT_EQ(source.get()[3], 3.0f);
    EXPECT_TRUE(copy.isUnique());
    // Once private, a second mutate returns the same vector, so references from the first call
    // stay good.
    EXPECT_EQ(&copy.mutate(mutex), &written);

    // After the other holder went away the survivor claims the vector without copying.
    SharedArray<float> survivor(source);
    const float* shared = source.get().data();
    source = SharedArray<float>();
    // Dropping the other holder does not by itself make the survivor unique; the next mutate finds
    // that nobody else holds the vector and claims it in place.
    EXPECT_FALSE(survivor.isUnique());
    EXPECT_EQ(survivor.mutate(mutex).data(), shared);
    EXPECT_TRUE(survivor.isUnique());
}

TEST_F(SharedArrayTest, MoveLeavesAPrivateEmptyArray) {
    SharedArray<float> source = countingArray(4);
    const float* data = source.get().data();
    SharedArray<float> moved(std::move(source));
    EXPECT_EQ(moved.get().data(), data);
    EXPECT_TRUE(moved.isUnique());
    // The moved-from array must stay usable: empty, and private instead of still tied to the
    // vector it gave away.
    EXPECT_TRUE(source.get().empty());
    EXPECT_TRUE(source.isUnique());
    source = std::move(moved);
    EXPECT_EQ(source.get().data(), data);
    EXPECT_TRUE(moved.get().empty());
}

TEST_F(SharedArrayTest, PoolKeepsArraysFromFourMebibytesByElementCount) {
    ArrayPool<float>& pool = ArrayPool<float>::instance();
    const struct {
        // The threshold is inclusive: 1,048,576 floats are pooled, one fewer is not.
        std::size_t count;
        bool pooled;
    } cases[] = {{poolFloats, true}, {poolFloats - 1, false}, {poolFloats + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const float* released;
        {
            SharedArray<float> array = countingArray(c.count);
            released = array.get().data();
        }
        // The array has gone out of scope by now, so its vector is in the pool if it qualified.
        // take passes ownership to the caller, and the vector does not return to the pool when the
        // pointer dies.
        std::unique_ptr<std::vector<float>> spare = pool.take(c.count);
        ASSERT_EQ(spare != nullptr, c.pooled);
        if (spare) {
            EXPECT_EQ(spare->data(), released);
            // The old contents survive the round trip; nothing clears a released vector.
            EXPECT_EQ((*spare)[c.count - 1], static_cast<float>(c.count - 1));
        }
    }
}

TEST_F(SharedArrayTest, PoolHoldsTheTwoNewestAndHandsOutTheOlderFirst) {
    ArrayPool<float>& pool = ArrayPool<float>::instance();
    // Each temporary dies at the end of its statement, so the three sizes are released in this
    // order and the third pushes out the first.
    for (const std::size_t n : {poolFloats, poolFloats + 1, poolFloats + 2})
        countingArray(n);
    EXPECT_EQ(pool.take(poolFloats), nullptr);
    EXPECT_NE(pool.take(poolFloats + 1), nullptr);
    EXPECT_NE(pool.take(poolFloats + 2), nullptr);
    // The spare of this size was handed out above, so asking again finds nothing.
    EXPECT_EQ(pool.take(poolFloats + 2), nullptr);

    const float* older;
    const float* newer;
    {
        SharedArray<float> a = countingArray(poolFloats);
        SharedArray<float> b = countingArray(poolFloats);
        older = a.get().data();
        newer = b.get().data();
        // Releases a before b, which goes at the closing brace. Left to the scope, b would be
        // destroyed first and the ages would swap.
        a = SharedArray<float>();
    }
    EXPECT_EQ(pool.take(poolFloats)->data(), older);
    EXPECT_EQ(pool.take(poolFloats)->data(), newer);
}

TEST_F(SharedArrayTest, PoolKeepsTheSparesOfASizeItIsAskedFor) {
    ArrayPool<float>& pool = ArrayPool<float>::instance();
    // keepSpares returns how many spares it had to make. It tops up to the number asked for: 2
    // makes two, 2 again makes none, 3 makes one more. A size below the threshold makes none.
    EXPECT_EQ(pool.keepSpares(poolFloats - 1, 1), 0u);
    EXPECT_EQ(pool.keepSpares(poolFloats, 2), 2u);
    EXPECT_EQ(pool.keepSpares(poolFloats, 2), 0u);
    EXPECT_EQ(pool.keepSpares(poolFloats, 3), 1u);
    EXPECT_EQ(pool.spareBytes(), 3 * poolFloats * sizeof(float));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::unique_ptr<std::vector<float>> spare = pool.take(poolFloats);
        ASSERT_NE(spare, nullptr);
        EXPECT_EQ(spare->size(), poolFloats);
        // A spare made ahead holds zeros, which sets it apart from a released counting array.
        EXPECT_EQ((*spare)[poolFloats - 1], 0.0f);
    }
    EXPECT_EQ(pool.take(poolFloats), nullptr);
    // A spare of the size released earlier serves instead of a new one.
    countingArray(poolFloats);
    EXPECT_EQ(pool.keepSpares(poolFloats, 1), 0u);
    // The last element still carries the counting pattern, so this is the released array and not a
    // newly made one.
    EXPECT_EQ(pool.take(poolFloats)->back(), static_cast<float>(poolFloats - 1));
}

TEST_F(SharedArrayTest, SparesMadeAheadOutlastReleasesAndGoOnlyWhenReleasedThemselves) {
    ArrayPool<float>& pool = ArrayPool<float>::instance();
    ASSERT_EQ(pool.keepSpares(poolFloats, 3), 3u);
    // Released arrays of other sizes evict one another, never the spares made ahead.
    for (const std::size_t n : {poolFloats + 1, poolFloats + 2, poolFloats + 3})
        countingArray(n);
    // Three spares of n floats stay, and of the released arrays the two newest, n + 2 and n + 3,
    // which together hold 2n + 5.
    EXPECT_EQ(pool.spareBytes(), (3 * poolFloats + 2 * poolFloats + 5) * sizeof(float));
    // Made ahead, they are handed out before a released array of their size.
    countingArray(poolFloats);
    // Zero marks a spare made ahead; the array released just before would end in poolFloats - 1.
    EXPECT_EQ(pool.take(poolFloats)->back(), 0.0f);

    // Drops the two spares still kept. The released arrays of n and n + 3 floats must remain, as
    // the next lines check.
    pool.releaseKept();
    EXPECT_EQ(pool.take(poolFloats)->back(), static_cast<float>(poolFloats - 1));
    EXPECT_EQ(pool.take(poolFloats), nullptr);
    EXPECT_NE(pool.take(poolFloats + 3), nullptr);
}

TEST_F(SharedArrayTest, SparesAskedForInTheBackgroundAreHeldOnceTheFutureIsReady) {
    // With nothing to make there is no task, and so no valid future; a caller must test valid()
    // before get().
    EXPECT_FALSE(keepSparesInBackground({}).valid());
    ArrayPool<Vec3f>& vectors = ArrayPool<Vec3f>::instance();
    // The fixture clears only the pool of floats, so this test clears the pool of vectors itself,
    // before and after.
    vectors.releaseSpare();
    // The division rounds down, so one more element is needed to be sure of reaching the
    // threshold.
    const std::size_t points = poolThresholdBytes / sizeof(Vec3f) + 1;
    // The first list gives sizes for Vec3f arrays, the second for float arrays. Listing points
    // twice asks for two spares of that size.
    std::future<void> made =
        keepSparesInBackground({{points, 2, points}, {poolFloats, poolFloats + 1}});
    ASSERT_TRUE(made.valid());
    // Waits for the background work and would rethrow its exception; the pool is looked at only
    // afterwards.
    made.get();
    // One spare per listed array.
    EXPECT_NE(vectors.take(points), nullptr);
    EXPECT_NE(vectors.take(points), nullptr);
    EXPECT_EQ(vectors.take(points), nullptr);
    // Below the pool's threshold nothing is kept.
    EXPECT_EQ(vectors.take(2), nullptr);
    ArrayPool<float>& floats = ArrayPool<float>::instance();
    EXPECT_NE(floats.take(poolFloats), nullptr);
    EXPECT_NE(floats.take(poolFloats + 1), nullptr);
    vectors.releaseSpare();
}

TEST_F(SharedArrayTest, AssignFilledFillsUnlessKeptUninitialised) {
    // Puts an array with known stale contents in the pool, which the allocations below take and
    // give back in turn.
    countingArray(poolFloats);
    SharedArray<float> kept;
    bool pooled = false;
    kept.allocate(poolFloats, &pooled);
    EXPECT_TRUE(pooled);
    // Gives the array back, so that the next allocation of this size finds it.
    kept = SharedArray<float>();

    SharedArray<float> stale;
    // The last argument allows the fill to be skipped, so the pooled counting values show through
    // and the caller must write each element before reading it.
    const float* values = stale.assignFilled(poolFloats, 0.0f, true);
    EXPECT_EQ(values[poolFloats - 1], static_cast<float>(poolFloats - 1));
    stale = SharedArray<float>();

    SharedArray<float> filled;
    // Gets memory that holds the counting pattern, so a skipped or partial fill would leave
    // non-zero values.
    filled.assignFilled(poolFloats, 0.0f);
    for (std::size_t i = 0; i < poolFloats; ++i)
        ASSERT_EQ(filled.get()[i], 0.0f) << i;
    SharedArray<float> fresh;
    // 100,000 floats are 400,000 bytes, below the pool's threshold, so this covers the fill of
    // memory that is not recycled.
    fresh.assignFilled(100000, 2.5f);
    EXPECT_EQ(fresh.get(), std::vector<float>(100000, 2.5f));
    SharedArray<StrandRoot> roots;
    roots.assignFilled(3, StrandRoot{});
    // Elements of a class type must equal the value passed, here a default root whose face is -1.
    EXPECT_EQ(roots.get()[2].face, -1);
}

TEST_F(SharedArrayTest, TakeFromMovesASoleHolderAndCopiesASharedOne) {
    SharedArray<float> sole = countingArray(5);
    const float* data = sole.get().data();
    SharedArray<float> taker;
    // The counter is shared by the whole program, so the test compares differences and not
    // absolute values.
    const uint64_t stolenBefore = stolenArrayCount();
    EXPECT_EQ(taker.takeFrom(sole).data(), data);
    EXPECT_EQ(stolenArrayCount(), stolenBefore + 1);
    EXPECT_TRUE(sole.get().empty());
    EXPECT_TRUE(sole.isUnique());

    // A second holder makes taker shared. Moving its vector out would empty it under sharer, so
    // takeFrom has to copy and the counter stays put.
    SharedArray<float> sharer(taker);
    SharedArray<float> copier;
    copier.takeFrom(taker);
    EXPECT_EQ(stolenArrayCount(), stolenBefore + 1);
    EXPECT_EQ(taker.get().data(), data);
    EXPECT_NE(copier.get().data(), data);
    EXPECT_EQ(copier.get(), taker.get());
    EXPECT_TRUE(copier.isUnique());
}

TEST_F(SharedArrayTest, AppendFromKeepsTheSharedSourceAndConcatenates) {
    for (const std::size_t n : {std::size_t{16}, poolFloats / 2}) {
        SCOPED_TRACE(n);
        SharedArray<float> original = countingArray(n);
        SharedArray<float> grown(original);
        const std::vector<float> tail = {-1.0f, -2.0f};
        // The result is the old elements followed by the tail: for n = 16 it has 18 elements, with
        // 15 at index 15 and -2 at index 17. The vector shared with original must not grow.
        const std::vector<float>& result = grown.appendFrom(tail, mutex);
        ASSERT_EQ(result.size(), n + 2);
        EXPECT_EQ(result[n - 1], static_cast<float>(n - 1));
        EXPECT_EQ(result[n + 1], -2.0f);
        EXPECT_EQ(original.get().size(), n);
        EXPECT_TRUE(grown.isUnique());
    }
}

TEST(ParallelCopy, CopiesEveryByteAroundTheChunkSize) {
    // The sizes are nothing at all, exactly 1 MiB, one byte more, and 5 MiB plus 3 bytes, so that
    // the last piece may be empty, full or a short remainder.
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1} << 20,
                                    (std::size_t{1} << 20) + 1, (std::size_t{5} << 20) + 3}) {
        SCOPED_TRACE(bytes);
        std::vector<unsigned char> source(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            source[i] = static_cast<unsigned char>(i * 7 + 1);
        std::vector<unsigned char> destination(bytes);
        parallelCopy(destination.data(), source.data(), bytes);
        EXPECT_EQ(destination, source);
    }
}

TEST(ConcurrentSharedArray, ManyThreadsOfOneWriterMakeOneCopy) {
    std::mutex mutex;
    SharedArray<float> source = countingArray(1000);
    SharedArray<float> copy(source);
    constexpr int threadCount = 8;
    // Each thread writes its own slot here and its own element of the copy, so neither needs a
    // lock.
    std::vector<std::vector<float>*> seen(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            // The threads race to be first. One makes the copy under the mutex and the others must
            // get that same vector; with two copies, the writes made to one of them would be lost.
            std::vector<float>& values = copy.mutate(mutex);
            values[static_cast<std::size_t>(t)] = -1.0f;
            seen[static_cast<std::size_t>(t)] = &values;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], &copy.get());
        EXPECT_EQ(copy.get()[static_cast<std::size_t>(t)], -1.0f);
        EXPECT_EQ(source.get()[static_cast<std::size_t>(t)], static_cast<float>(t));
    }
    // The copy has let go of the shared vector, leaving source as its single holder.
    EXPECT_EQ(source.useCount(), 1);
}

// The first chunk to write copies the shared array under the lock, faulting in and copying a
// large one in loops of their own: the copying thread must not take another chunk (which would
// wait for the lock it holds) while it waits for their steps.
TEST(ConcurrentSharedArray, ChunksOfALoopMakeOneLargeCopyBetweenThem) {
    // A destructor does the reset because a failed ASSERT returns from the middle of the test, and
    // the thread count would otherwise carry over into later tests.
    struct ThreadCountReset {
        ~ThreadCountReset() { setThreadCount(0); }
    } reset;
    // On 4 hardware threads this sets 3, on 16 it sets 7. With two or fewer the setting is left
    // alone.
    if (hardwareThreadCount() > 2)
        setThreadCount(std::min<std::size_t>(7, hardwareThreadCount() - 1));
    constexpr std::size_t written = 4096;
    for (int round = 0; round < 6; ++round) {
        // Every other round finds no spare and faults a fresh array in, in a loop of its own.
        if (round % 2 == 0)
            ArrayPool<float>::instance().releaseSpare();
        std::mutex mutex;
        // 8,388,608 floats, or 32 MiB, large enough for the copy to run in a parallel loop of its
        // own.
        const SharedArray<float> source = countingArray(8 * poolFloats);
        SharedArray<float> copy(source);
        // Each iteration calls mutate, so whichever chunk arrives first makes the copy while the
        // others wait for the lock.
        parallelFor(0, written, [&](std::size_t i) { copy.mutate(mutex)[i] = -1.0f; });
        const std::vector<float>& values = copy.get();
        ASSERT_NE(&values, &source.get());
        // Checks past the written range too, where a missed piece of the copy would show.
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], i < written ? -1.0f : static_cast<float>(i)) << i;
        EXPECT_EQ(source.get()[0], 0.0f);
    }
}

// A stroke's spares are made on a thread of their own while the dabs copy shared arrays and
// release others: every copy holds its source's values, whichever spare or fresh array it got.
TEST(ConcurrentSharedArray, CopiesTakeSparesWhileTheyAreMadeAndReleasesComeAndGo) {
    ArrayPool<float>& pool = ArrayPool<float>::instance();
    // This test does not use the fixture, so it empties the pool itself, here and at the end.
    pool.releaseSpare();
    constexpr std::size_t made = 6;
    std::future<void> maker =
        keepSparesInBackground({{}, std::vector<std::size_t>(made, poolFloats)});
    ASSERT_TRUE(maker.valid());
    const SharedArray<float> source = countingArray(poolFloats);
    std::mutex mutex;
    std::vector<std::thread> threads;
    // Three threads with two rounds each make six copies, as many as the spares being made, so
    // copies may meet a ready spare, a released array or none.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 2; ++round) {
                SharedArray<float> copy(source);
                const std::vector<float>& values = copy.mutate(mutex);
                EXPECT_EQ(values.front(), 0.0f);
                EXPECT_EQ(values.back(), static_cast<float>(poolFloats - 1));
                // Released arrays of another size come and go beside the spares.
                countingArray(poolFloats + 1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Waits for the maker before counting; spares added during the count would make it
    // meaningless.
    maker.get();
    std::size_t spares = 0;
    while (pool.take(poolFloats) != nullptr)
        ++spares;
    // At most the spares made ahead that no copy took, and the two newest released arrays.
    EXPECT_LE(spares, made + 2);
    EXPECT_EQ(source.get()[1], 1.0f);
    pool.releaseSpare();
}

} // namespace
} // namespace velloran::detail
