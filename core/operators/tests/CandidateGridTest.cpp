/*
 * Checks a grid of precomputed candidates that answers nearest-source queries against PointIndex,
 * the search it has to agree with. A grid is built from the sources, their index and the expected
 * queries; lookup then either answers or returns false, in which case the result has to come from
 * the index. Most tests go through expectLookupsMatchTheIndex, which skips refusals and returns
 * the number of answers, so a test must check that number as well or a grid that refuses
 * everything would pass. The others cover when a grid stays unbuilt, which cells refuse, and how
 * far points are clamped.
 */
#include "operators/interpolate/CandidateGrid.h"

#include "mesh/PointIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

// `count` random points with x and y in [-scale, scale] and z in 0.3 of that.
std::vector<Vec3f> randomSlabPoints(std::size_t count, uint32_t seed, float scale = 10.0f) {
    // The seed fixes the generator's sequence, but the standard leaves the distribution's
    // algorithm open, so the points can differ between standard libraries. Expectations should
    // hold for random points in general, not for particular coordinates.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-scale, scale);
    std::vector<Vec3f> points(count);
    for (Vec3f& p : points)
        p = {coordinate(random), coordinate(random), 0.3f * coordinate(random)};
    return points;
}

const auto everyQuery = [](std::size_t) { return true; };

// Checks every successful lookup against the point index and returns how many succeeded.
std::size_t expectLookupsMatchTheIndex(const CandidateGrid& grid, const PointIndex& index,
                                       const std::vector<Vec3f>& queries, std::size_t k) {
    std::vector<uint64_t> ids(k);
    std::vector<float> d2(k);
    // The index writes std::size_t ids and the grid uint64_t, which need not be the same type, so
    // each gets its own buffer and the ids are compared as uint64_t further down.
    std::vector<std::size_t> wantIds(k);
    std::vector<float> wantD2(k);
    std::size_t answered = 0;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        std::size_t count = 0;
        if (!grid.lookup(queries[q], ids.data(), d2.data(), count))
            continue;
        ++answered;
        const std::size_t want = index.nearest(queries[q], k, wantIds.data(), wantD2.data());
        EXPECT_EQ(count, want) << "query " << q;
        // Stops at the first mismatch, so that one broken cell does not report thousands of
        // failing queries.
        if (count != want)
            return answered;
        // Ids are compared as sorted sets because sources at equal distance may come in a
        // different order from the two searches. The order by distance is checked separately on
        // d2.
        std::vector<uint64_t> got(ids.begin(), ids.begin() + long(count));
        std::vector<uint64_t> expected(wantIds.begin(), wantIds.begin() + long(want));
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "query " << q;
        EXPECT_TRUE(std::is_sorted(d2.begin(), d2.begin() + long(count))) << "query " << q;
        // Exact equality, so both searches must compute squared distances in the same way.
        // Indexing count - 1 needs at least one result, which means k and the number of sources
        // must not be 0.
        EXPECT_EQ(d2[count - 1], wantD2[want - 1]) << "query " << q;
        if (got != expected)
            return answered;
    }
    return answered;
}

TEST(CandidateGrid, EverySuccessfulLookupIsThePointIndexsNearestSet) {
    const std::vector<Vec3f> guides = randomSlabPoints(1000, 1);
    const std::vector<Vec3f> roots = randomSlabPoints(100000, 2);
    const PointIndex index(guides);
    const std::size_t k = 15;
    const CandidateGrid grid(guides, index, roots, everyQuery, k);
    ASSERT_TRUE(grid.built());
    EXPECT_EQ(grid.neighbourCount(), k);
    EXPECT_LE(grid.cellCount(), 262144u);
    const std::size_t answered = expectLookupsMatchTheIndex(grid, index, roots, k);
    // At least nine in ten roots must be answered by the grid itself, here more than 90000 of
    // 100000.
    EXPECT_GT(answered, roots.size() * 9 / 10);
}

TEST(CandidateGrid, StaysUnbuiltWhereTheIndexAloneIsCheaperOrASourceIsNotFinite) {
    const std::vector<Vec3f> guides = randomSlabPoints(100, 3);
    const PointIndex index(guides);
    std::vector<Vec3f> nanGuides = guides;
    nanGuides[40].y = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3f> roots = randomSlabPoints(5000, 4);
    // The total stays at 4096 in both cases that use these roots; only the predicate changes how
    // many count. Leaving out one root gives 4095 and no grid, although that is still about 41 per
    // guide.
    const std::vector<Vec3f> enough = randomSlabPoints(4096, 5);
    // 156 guides at 32 roots each make 4992, which is above the minimum of 4096 and within the
    // 5000 roots available. The ratio alone therefore decides: 4991 included roots are too few and
    // 4992 are enough.
    const std::vector<Vec3f> manyGuides = randomSlabPoints(156, 12);
    struct Case {
        const char* what;
        const std::vector<Vec3f>* sources;
        const std::vector<Vec3f>* queries;
        std::size_t included;
        std::size_t k;
        bool built;
    };
    const std::vector<Case> cases = {
        {"4096 included roots, 40 per guide", &guides, &enough, 4096, 4, true},
        {"4095 included roots", &guides, &enough, 4095, 4, false},
        {"under 32 roots per guide", &manyGuides, &roots, 156 * 32 - 1, 4, false},
        {"32 roots per guide", &manyGuides, &roots, 156 * 32, 4, true},
        {"a NaN source", &nanGuides, &roots, 5000, 4, false},
        {"k 0", &guides, &roots, 5000, 0, false},
    };
    for (const Case& c : cases) {
        const PointIndex sourceIndex(*c.sources);
        const CandidateGrid grid(
            *c.sources, sourceIndex, *c.queries, [&](std::size_t q) { return q < c.included; },
            c.k);
        EXPECT_EQ(grid.built(), c.built) << c.what;
        // Sized for the largest k in the table, 4.
        uint64_t ids[4];
        float d2[4];
        std::size_t count = 0;
        if (!c.built) {
            // Lookup has to be callable on an unbuilt grid and refuse, so callers need not test
            // built() first.
            EXPECT_FALSE(grid.lookup((*c.queries)[0], ids, d2, count)) << c.what;
        }
    }
}

TEST(CandidateGrid, RefusesNonFinitePointsAndCellsThatWouldNeedOver128Candidates) {
    // 200 guides in a tight cluster and 16 spread far off: cells near the cluster would need all
    // of its guides, cells near the spread ones do not.
    std::vector<Vec3f> guides = randomSlabPoints(200, 6, 0.01f);
    // A 4 by 4 lattice with 10 units between neighbours, starting at x = 100.
    for (int i = 0; i < 16; ++i)
        guides.push_back({100.0f + 10.0f * float(i % 4), 10.0f * float(i / 4), 0.0f});
    std::vector<Vec3f> roots;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Odd roots fall near the cluster and even ones among the spread guides, 10000 of each, so
    // both kinds of cell occur in one grid.
    for (int i = 0; i < 20000; ++i)
        roots.push_back(i % 2 ? Vec3f{u(random) * 0.5f, u(random) * 0.5f, 0.0f}
                              : Vec3f{100.0f + 30.0f * u(random), 30.0f * u(random), 0.0f});
    const PointIndex index(guides);
    const CandidateGrid grid(guides, index, roots, everyQuery, 4);
    ASSERT_TRUE(grid.built());
    // A count of -1 marks a cell that refuses its queries, and a positive count is the number of
    // candidates stored. Seen from a cell near the cluster its 200 guides are almost equally far
    // away, so none can be ruled out and the limit of 128 is passed.
    const auto& counts = grid.slotCounts();
    EXPECT_TRUE(std::find(counts.begin(), counts.end(), -1) != counts.end());
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [](int32_t n) { return n > 0; }));
    uint64_t ids[4];
    float d2[4];
    std::size_t count = 0;
    EXPECT_FALSE(grid.lookup({0.25f, 0.25f, 0.0f}, ids, d2, count)) << "next to the cluster";
    EXPECT_FALSE(
        grid.lookup({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, ids, d2, count));
    EXPECT_FALSE(grid.lookup({std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, ids, d2, count));
    EXPECT_GT(expectLookupsMatchTheIndex(grid, index, roots, 4), 0u);
}

TEST(CandidateGrid, WorksWithOneSourceAndWithEveryRootAtOnePoint) {
    const std::vector<Vec3f> one = {{1.0f, 2.0f, 3.0f}};
    const std::vector<Vec3f> roots = randomSlabPoints(5000, 8);
    const PointIndex oneIndex(one);
    // Asks for 3 neighbours where only one source exists: lookup has to succeed with a count of 1,
    // as the index does.
    const CandidateGrid single(one, oneIndex, roots, everyQuery, 3);
    ASSERT_TRUE(single.built());
    EXPECT_EQ(expectLookupsMatchTheIndex(single, oneIndex, roots, 3), roots.size());

    const std::vector<Vec3f> guides = randomSlabPoints(100, 9);
    // The roots' bounding box has no extent along any axis, so cell sizes must not be derived by
    // dividing by it. One cell is left, and it has to answer every root.
    const std::vector<Vec3f> together(5000, Vec3f{0.5f, -0.5f, 0.25f});
    const PointIndex index(guides);
    const CandidateGrid point(guides, index, together, everyQuery, 6);
    ASSERT_TRUE(point.built());
    EXPECT_EQ(point.cellCount(), 1u);
    EXPECT_EQ(expectLookupsMatchTheIndex(point, index, together, 6), together.size());
}

TEST(CandidateGrid, ClampsFarPointsIntoABorderCell) {
    const std::vector<Vec3f> guides = randomSlabPoints(100, 10);
    const std::vector<Vec3f> roots = randomSlabPoints(5000, 11);
    const PointIndex index(guides);
    const CandidateGrid grid(guides, index, roots, everyQuery, 4);
    ASSERT_TRUE(grid.built());
    // Converting a float too large for the integer type is undefined in C++, so the clamp has to
    // come before the conversion to a cell number. The second point is close to the largest float,
    // about 3.4e38, where further arithmetic can overflow to infinity.
    EXPECT_LT(grid.cellOf({1e30f, -1e30f, 1e30f}), grid.cellCount());
    EXPECT_LT(grid.cellOf({-3e38f, 3e38f, 0.0f}), grid.cellCount());
    // Below the grid on all three axes, the point lands in the lowest corner, which is cell 0.
    EXPECT_EQ(grid.cellOf({-1e30f, -1e30f, -1e30f}), 0u);
}

} // namespace
} // namespace velloran
