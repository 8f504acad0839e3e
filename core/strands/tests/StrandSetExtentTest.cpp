/*
 * Checks the bounds, longest strand length and finiteness that a StrandSet computes on demand and
 * caches. Bounds are kept per block of 2,048 strands, which lets extentAfterChange reuse the
 * blocks of a previous set and recompute those with listed strands. Copies take the cache along,
 * and access through mutableStrandPoints drops it. The last test calls extent from several threads
 * on one set.
 */
#include "strands/StrandSet.h"

#include "strandFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::indexedStrands;

constexpr float F = std::numeric_limits<float>::max();
constexpr float inf = std::numeric_limits<float>::infinity();

StrandSet singleStrand(const std::vector<Vec3f>& points) {
    StrandSet set;
    set.addStrand(1, points, {}, {});
    return set;
}

// Without points the bounds are inverted, with min at F and max at -F, so that merging them with
// real bounds changes nothing. The empty result is cached too.
TEST(StrandSetExtent, EmptySetHasEmptyCachedBounds) {
    const StrandSet set;
    const StrandSet::Extent e = set.extent();
    EXPECT_EQ(e.min, (Vec3f{F, F, F}));
    EXPECT_EQ(e.max, (Vec3f{-F, -F, -F}));
    EXPECT_EQ(e.maxLength, 0.0f);
    EXPECT_TRUE(e.finite);
    EXPECT_TRUE(set.extentCached.load());
    EXPECT_TRUE(set.blockExtents->empty());
    EXPECT_EQ(mergeExtents({}).min.x, F);
}

// A NaN coordinate is skipped on its own: in that case the y and z of the same point still count,
// giving a max y of 2. The length 17 is 5 + 12 along the strand, exact in float, so plain equality
// works.
TEST(StrandSetExtent, BoundsLengthAndFiniteness) {
    const float nan = std::nanf("");
    const struct {
        const char* what;
        std::vector<Vec3f> points;
        Vec3f min, max;
        float maxLength;
        bool finite;
    } cases[] = {
        {"one point", {{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}, 0.0f, true},
        {"3-4-12", {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, {0, 0, 0}, {3, 4, 12}, 17.0f, true},
        {"a NaN", {{1, 1, 1}, {nan, 2, 2}, {3, 0, 3}}, {1, 0, 1}, {3, 2, 3}, 0.0f, false},
        {"an infinity", {{1, 1, 1}, {2, inf, 2}}, {1, 1, 1}, {2, inf, 2}, inf, false},
        {"no points", {}, {F, F, F}, {-F, -F, -F}, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StrandSet::Extent e = singleStrand(c.points).extent();
        EXPECT_EQ(e.min, c.min);
        EXPECT_EQ(e.max, c.max);
        EXPECT_EQ(e.maxLength, c.maxLength);
        EXPECT_EQ(e.finite, c.finite);
    }
    // The longest strand wins; a NaN length changes nothing.
    StrandSet set = singleStrand({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
    // The length of this strand is NaN, which must not replace the 17 already found.
    set.addStrand(2, {{0, 0, 0}, {0, 0, nan}}, {}, {});
    set.addStrand(3, {{0, 0, 0}, {0, 1, 0}}, {}, {});
    EXPECT_EQ(set.extent().maxLength, 17.0f);
}

TEST(StrandSetExtent, CopiesShareTheCacheUntilPointsChange) {
    StrandSet source = indexedStrands({4, 3});
    const StrandSet::Extent before = source.extent();
    StrandSet copy(source);
    // Written behind the cache's back: a cached answer does not look at the points.
    copy.points.mutate(copy.arrayMutex)[0].x = -50.0f;
    EXPECT_EQ(copy.extent().min.x, before.min.x);
    // Called for its effect on the cache, not for the points: the -50 written above becomes
    // visible only after this.
    copy.mutableStrandPoints(0);
    EXPECT_EQ(copy.extent().min.x, -50.0f);
    EXPECT_EQ(source.extent().min.x, before.min.x);
    EXPECT_TRUE(source.extentCached.load());
}

// 2,049 strands of two points: two blocks, the second holding strand 2,048 alone.
StrandSet twoBlocks() { return indexedStrands(std::vector<uint64_t>(2049, 2)); }

// The caller must list every strand it changed, as the bounds of a block without a listed strand
// are taken from previous unchecked.
TEST(StrandSetExtent, ExtentAfterChangeRecomputesOnlyListedBlocks) {
    const StrandSet previous = twoBlocks();
    // Computes the bounds that extentAfterChange will reuse; without them it would make a full
    // pass.
    const StrandSet::Extent old = previous.extent();
    ASSERT_EQ(previous.blockExtents->size(), 2u);

    StrandSet next(previous);
    next.mutableStrandPoints(2048)[1] = {5e5f, 0, 0};
    // Changed but deliberately absent from the list below, to show that block 0 isn't looked at
    // again.
    next.mutableStrandPoints(0)[0] = {-5e5f, 0, 0};
    const StrandSet::Extent e = next.extentAfterChange(previous, {2048});
    EXPECT_EQ(e.max.x, 5e5f);
    EXPECT_EQ(e.min.x, old.min.x); // block 0's stale bounds, as promised by the caller
    EXPECT_TRUE(next.extentCached.load());

    // Indices past the end are ignored; repeats and any order list a block once.
    StrandSet again(previous);
    again.mutableStrandPoints(2048)[1] = {5e5f, 0, 0};
    const StrandSet::Extent unordered = again.extentAfterChange(previous, {2048, 0, 2048, 4000000});
    EXPECT_EQ(unordered.max.x, 5e5f);
    EXPECT_EQ(unordered.min.x, old.min.x);
}

// Old blocks are reused only if previous has its bounds and the point counts agree. Here one
// previous was never asked for its extent, and the other has 4,098 points against 4,099.
TEST(StrandSetExtent, ExtentAfterChangeFallsBackToAFullPass) {
    const StrandSet cached = twoBlocks();
    cached.extent();
    const StrandSet uncached = twoBlocks();
    const struct {
        const char* what;
        const StrandSet* previous;
        bool addPoint;
    } cases[] = {{"previous without bounds", &uncached, false},
                 {"another point count", &cached, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrandSet next = twoBlocks();
        next.mutableStrandPoints(0)[0] = {-5e5f, 0, 0};
        if (c.addPoint)
            next.addStrand(9, {{0, 0, 0}}, {}, {});
        // Nothing listed, yet the change in block 0 shows: every block was computed.
        EXPECT_EQ(next.extentAfterChange(*c.previous, {}).min.x, -5e5f);
    }
}

// The first call to extent happens inside the threads, so they may all find the cache empty at
// once.
TEST(ConcurrentStrandSetExtent, ReadersComputeTheSameBounds) {
    const StrandSet set = indexedStrands(std::vector<uint64_t>(5000, 3));
    // Sized beforehand, so each thread writes its own element and nothing is reallocated; the
    // results are read only after the joins.
    std::vector<StrandSet::Extent> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] { seen[t] = set.extent(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const StrandSet::Extent& e : seen) {
        // Point p lies at (p, 2p, 3p), and the last of the 15,000 points has p = 14,999.
        EXPECT_EQ(e.max, (Vec3f{14999, 29998, 44997}));
        EXPECT_EQ(e.min, (Vec3f{}));
    }
}

} // namespace
} // namespace velloran
