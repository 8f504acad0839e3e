/*
 * Checks the nearest-point search of PointIndex and the tree it builds, mostly against slow but
 * plain references. Distances are compared with a sorted scan of all points, the order of ties
 * with a full walk of the tree, and the tree itself with a recursive build from its definition.
 * Inputs are rich in duplicates, ties and NaN coordinates, since results there depend on exact
 * ordering rules. Builds at several thread counts must give the same arrays, and many threads
 * querying one index must get the answers a single thread gets.
 */
#include "mesh/PointIndex.h"

#include "mesh/tests/bumpySphere.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

namespace velloran {
namespace {

using testkit::TestRandom;

float distanceSquared(const Vec3f& p, const Vec3f& q) {
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    // The order of the additions matters: float sums depend on it, and the tests compare these
    // values with the index's distances for equality, not within a tolerance.
    return (dx * dx + dy * dy) + dz * dz;
}

// Random points on a coarse grid, so that many coincide and many distances tie.
std::vector<Vec3f> gridPoints(std::size_t n, uint64_t seed) {
    // Each axis has about 20 possible values, so there are about 8000 places in all; 10,000 points
    // cannot help sharing some of them.
    TestRandom random(seed);
    std::vector<Vec3f> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({std::floor(random.between(0, 20)), std::floor(random.between(0, 20)),
                          std::floor(random.between(0, 20)) * 0.5f});
    return points;
}

// The k smallest squared distances, ascending.
std::vector<float> bruteForceDistances(const std::vector<Vec3f>& points, const Vec3f& q,
                                       std::size_t k) {
    std::vector<float> d;
    for (const Vec3f& p : points)
        d.push_back(distanceSquared(p, q));
    // Asking for more than there are gives all of them, as the index does; without the cut the
    // partial sort would run past the end.
    k = std::min(k, d.size());
    std::partial_sort(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
    d.resize(k);
    return d;
}

TEST(PointIndex, KNearestEqualsSortedBruteForce) {
    const std::vector<Vec3f> points = gridPoints(10000, 1);
    const PointIndex index(points);
    TestRandom random(2);
    std::vector<std::size_t> found(points.size());
    std::vector<float> distances(points.size());
    for (const std::size_t k : {std::size_t{1}, std::size_t{8}, points.size()}) {
        // With k at the full 10,000 each query checks every point, so five queries are enough
        // there.
        for (int query = 0; query < (k == points.size() ? 5 : 200); ++query) {
            // Even queries sit on an indexed point, so the smallest distance is 0; odd ones are
            // drawn from a box that reaches beyond the points on each side.
            const Vec3f q = query % 2 == 0 ? points[query * 37 % points.size()]
                                           : Vec3f{random.between(-2, 22), random.between(-2, 22),
                                                   random.between(-2, 12)};
            const std::size_t n = index.nearest(q, k, found.data(), distances.data());
            const std::vector<float> expected = bruteForceDistances(points, q, k);
            ASSERT_EQ(n, expected.size());
            std::vector<bool> seen(points.size(), false);
            for (std::size_t i = 0; i < n; ++i) {
                // Distances must agree at every rank, but indices are not compared with the scan:
                // among tied points it does not say which comes first. The checks below ask
                // instead that each index has the distance reported for it and appears once.
                ASSERT_EQ(distances[i], expected[i]) << "k " << k << " rank " << i;
                ASSERT_LT(found[i], points.size());
                ASSERT_EQ(distanceSquared(points[found[i]], q), distances[i]);
                ASSERT_FALSE(seen[found[i]]) << "index " << found[i] << " twice";
                seen[found[i]] = true;
            }
            std::size_t single = 0;
            float d = -1;
            // The single-point form may be checked by distance only, for the same reason.
            single = index.nearest(q, &d);
            EXPECT_EQ(d, expected[0]);
            EXPECT_EQ(distanceSquared(points[single], q), expected[0]);
        }
    }
}

// Every point in the order the walk meets them without skipping any: a node's own point, then
// the child on the query's side of its plane (the upper one on the plane), then the other.
void walkOrder(const PointIndex& index, const Vec3f& q, uint32_t lo, uint32_t hi,
               std::vector<uint32_t>& positions) {
    if (lo >= hi)
        return;
    // The tree has no child pointers. The node of a range [lo, hi) is its middle position, and its
    // children are the ranges on either side: for [0, 3) the node is 1, with [0, 1) below and [2,
    // 3) above.
    const uint32_t m = lo + (hi - lo) / 2;
    positions.push_back(m);
    const int axis = index.axes()[m];
    const Vec3f p = index.point(m);
    const float delta = axis == 0 ? q.x - p.x : axis == 1 ? q.y - p.y : q.z - p.z;
    // A NaN in the query or in the node's coordinate makes this comparison false, so the lower
    // half is then walked first.
    if (delta >= 0.0f) {
        walkOrder(index, q, m + 1, hi, positions);
        walkOrder(index, q, lo, m, positions);
    } else {
        walkOrder(index, q, lo, m, positions);
        walkOrder(index, q, m + 1, hi, positions);
    }
}

// The contract by brute force: all points stably sorted by distance (NaN last) in walk order.
std::vector<std::pair<float, std::size_t>> walkOrderNearest(const PointIndex& index, const Vec3f& q,
                                                            std::size_t k) {
    std::vector<uint32_t> positions;
    walkOrder(index, q, 0, static_cast<uint32_t>(index.size()), positions);
    std::vector<std::pair<float, std::size_t>> all;
    // The walk yields positions in the tree, while the search reports input indices; order() maps
    // the one to the other.
    for (const uint32_t position : positions)
        all.push_back({distanceSquared(index.point(position), q), index.order()[position]});
    // A stable sort keeps tied points in the order the walk met them, which is the rule under
    // test. NaN needs its own clause: with a plain less-than it would tie with every number, and
    // the sort would have no consistent order to work with.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (std::isnan(b.first) && !std::isnan(a.first));
    });
    all.resize(std::min(k, all.size()));
    return all;
}

TEST(PointIndex, TiesKeepTheWalkOrderAtEveryK) {
    // Coarse grid points, many of them coincident, with NaN coordinates among them; queries on
    // points, on the grid's planes and between them, so that nearly every rank is a tie.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3f> points = gridPoints(3000, 9);
    for (std::size_t i = 0; i < points.size(); i += 97)
        points[i].y = nan;
    // Each copy repeats the point five places earlier; point 5 copies point 0 and so takes over
    // its NaN too.
    for (std::size_t i = 5; i < points.size(); i += 89)
        points[i] = points[i - 5];
    // -0 compares equal to 0, so these points must tie with others at z = 0 and fall back on the
    // input index, not sort ahead because of the sign.
    for (std::size_t i = 0; i < 50; ++i)
        points[i].z = -0.0f;
    const PointIndex index(points);
    TestRandom random(10);
    std::vector<Vec3f> queries;
    for (int i = 0; i < 60; ++i) {
        // The first of these is point 0, whose y is NaN, so that query has no real distance to any
        // point.
        queries.push_back(points[i * 41 % points.size()]);
        queries.push_back({std::floor(random.between(0, 20)) + 0.5f,
                           std::floor(random.between(0, 20)), random.between(0, 10)});
        queries.push_back({random.between(-2, 22), random.between(-2, 22), random.between(-2, 12)});
    }
    // With a NaN in the query all distances are NaN and all points tie, so the expected answer is
    // the walk order itself, cut at k.
    queries.push_back({nan, 3, 3});
    for (const std::size_t k : {1, 2, 5, 9, 17, 40, 3000}) {
        std::vector<std::size_t> found(k);
        std::vector<float> distances(k);
        for (const Vec3f& q : queries) {
            const auto expected = walkOrderNearest(index, q, k);
            ASSERT_EQ(index.nearest(q, k, found.data(), distances.data()), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(found[i], expected[i].second) << "k " << k << " rank " << i;
                // NaN is not equal to itself, so an equality check would fail on a correct result.
                if (std::isnan(expected[i].first)) {
                    ASSERT_TRUE(std::isnan(distances[i])) << "k " << k << " rank " << i;
                } else {
                    ASSERT_EQ(distances[i], expected[i].first) << "k " << k << " rank " << i;
                }
            }
            // The form that returns one index must choose the same point among ties as the general
            // form does with k = 1.
            if (k == 1) {
                float d = -1;
                EXPECT_EQ(index.nearest(q, &d), expected[0].second);
            }
        }
    }
}

TEST(PointIndex, SetsOfEverySizeKeepTheWalkOrder) {
    // From a single point through the sizes a search scans as one leaf to sets of many leaves,
    // with repeated points and queries on and between the grid, so that ties fall inside the
    // leaves; k from 1 to past the set's size.
    TestRandom random(12);
    for (const std::size_t n : {1, 2, 3, 7, 8, 9, 12, 13, 16, 17, 28, 29, 31, 57, 120, 1000}) {
        std::vector<Vec3f> points = gridPoints(n, 20 + n);
        // Copies can chain: point 3 takes point 1, then point 7 takes point 3, so 1, 3 and 7
        // coincide. Sets of up to three points get no copies.
        for (std::size_t i = 3; i < n; i += 4)
            points[i] = points[i / 2];
        const PointIndex index(points);
        std::vector<Vec3f> queries(points.begin(),
                                   points.begin() +
                                       static_cast<std::ptrdiff_t>(std::min(n, std::size_t{20})));
        for (int i = 0; i < 20; ++i)
            queries.push_back({std::floor(random.between(0, 20)),
                               std::floor(random.between(0, 20)) + 0.5f, random.between(0, 10)});
        // With k = n + 5 the buffers have room for more than the set holds; the search must return
        // n and the reference is cut to n as well.
        for (const std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{8},
                                    std::size_t{9}, std::size_t{16}, n, n + 5}) {
            std::vector<std::size_t> found(k);
            std::vector<float> distances(k);
            for (const Vec3f& q : queries) {
                const auto expected = walkOrderNearest(index, q, k);
                ASSERT_EQ(index.nearest(q, k, found.data(), distances.data()), expected.size())
                    << "n " << n << " k " << k;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    ASSERT_EQ(found[i], expected[i].second)
                        << "n " << n << " k " << k << " rank " << i;
                    ASSERT_EQ(distances[i], expected[i].first) << "n " << n << " k " << k;
                }
                float d = -1;
                ASSERT_EQ(index.nearest(q, &d), expected[0].second) << "n " << n;
                ASSERT_EQ(d, expected[0].first) << "n " << n;
            }
        }
    }
}

TEST(PointIndex, DuplicatesAreAllReturned) {
    std::vector<Vec3f> points = gridPoints(200, 3);
    // The grid's x values are whole numbers, so 7.25 matches no other point, and the five copies
    // are the only points at distance 0.
    const Vec3f twin{7.25f, 3.5f, 1.0f};
    const std::vector<std::size_t> copies = {5, 50, 120, 121, 199};
    for (const std::size_t i : copies)
        points[i] = twin;
    const PointIndex index(points);
    std::vector<std::size_t> found(copies.size());
    std::vector<float> distances(copies.size());
    ASSERT_EQ(index.nearest(twin, copies.size(), found.data(), distances.data()), copies.size());
    // The copies all tie and come back in walk order, which need not be ascending, so they are
    // sorted before the comparison.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, copies);
    for (const float d : distances)
        EXPECT_EQ(d, 0.0f);
}

TEST(PointIndex, EmptyIndexAndZeroK) {
    const PointIndex empty(std::vector<Vec3f>{});
    float d = 42.0f;
    // The largest size_t value marks "no point", and the distance keeps what the caller put there.
    // A caller must check the index before using either.
    EXPECT_EQ(empty.nearest({1, 2, 3}, &d), static_cast<std::size_t>(-1));
    EXPECT_EQ(d, 42.0f);
    // Marker values that the search would not produce here show which slots it has written.
    std::size_t found[2] = {7, 7};
    float distances[2] = {9, 9};
    EXPECT_EQ(empty.nearest({1, 2, 3}, 2, found, distances), 0u);
    EXPECT_EQ(PointIndex().size(), 0u);

    const PointIndex one(std::vector<Vec3f>{{1, 1, 1}});
    EXPECT_EQ(one.nearest({1, 2, 3}, 0, found, distances), 0u);
    EXPECT_EQ(found[0], 7u);
    EXPECT_EQ(distances[0], 9.0f);
    // Only as many slots are written as there are points: slot 0 gets index 0 and the squared
    // distance 0 + 1 + 4 = 5, and slot 1 keeps its marker.
    EXPECT_EQ(one.nearest({1, 2, 3}, 2, found, distances), 1u);
    EXPECT_EQ(found[0], 0u);
    EXPECT_EQ(distances[0], 5.0f);
    EXPECT_EQ(found[1], 7u);
}

TEST(PointIndex, AQueryOnTheSplittingPlaneTakesTheUpperSideFirst) {
    // The root splits x at the point (0, 0.5, 0); the two others tie at distance 1 from the
    // query, which lies on the plane. The upper one is met first and keeps the second slot
    // although its input index is higher.
    const PointIndex index(std::vector<Vec3f>{{-1, 0, 0}, {0, 0.5f, 0}, {1, 0, 0}});
    ASSERT_EQ(index.order()[1], 1u);
    ASSERT_EQ(index.axes()[1], 0);
    std::size_t found[2];
    float distances[2];
    // The root's own point, at squared distance 0.25, takes the first slot. Input 2 then fills the
    // second, and input 0, met later at the same distance of 1, does not displace it.
    ASSERT_EQ(index.nearest({0, 0, 0}, 2, found, distances), 2u);
    EXPECT_EQ(found[0], 1u);
    EXPECT_EQ(found[1], 2u);
    EXPECT_EQ(distances[1], 1.0f);
}

TEST(PointIndex, ArraysDependOnlyOnTheInput) {
    TestRandom random(4);
    std::vector<Vec3f> points;
    for (int i = 0; i < 100000; ++i)
        points.push_back({random.between(-1, 1), random.between(-1, 1), random.between(0, 3)});
    // Copies bring equal coordinates, where a build without a fixed rule for ties could order
    // points differently from one thread count to another. The highest index written is 999 * 97 =
    // 96,903, within the set.
    for (int i = 0; i < 1000; ++i)
        points[i * 97] = points[i * 89];
    setThreadCount(1);
    const PointIndex serial(points);
    setThreadCount(8);
    const PointIndex parallel(points);
    // The thread count outlives the test, so it is not left at 8.
    setThreadCount(0);
    EXPECT_EQ(serial.order(), parallel.order());
    EXPECT_EQ(serial.axes(), parallel.axes());

    // The ordering invariant, checked along every node's range.
    const auto& order = serial.order();
    const auto& axes = serial.axes();
    const auto coordinate = [&](uint32_t input, int axis) {
        const Vec3f& p = points[input];
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    // Ranges still to be checked wait on an explicit stack, and each one pushes the two halves
    // around its node.
    std::vector<std::pair<uint32_t, uint32_t>> ranges{{0, 100000}};
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.back();
        ranges.pop_back();
        const uint32_t m = lo + (hi - lo) / 2;
        const int axis = axes[m];
        const auto key = [&](uint32_t pos) {
            // Pairing the coordinate with the input index makes every key distinct, so the
            // comparisons below can be strict and just one point can be a range's median.
            return std::make_pair(coordinate(order[pos], axis), order[pos]);
        };
        // Everything before the middle must be smaller and everything after it larger; the halves
        // need no order of their own here, as their ranges are checked in turn.
        for (uint32_t i = lo; i < hi; ++i)
            ASSERT_TRUE(i < m ? key(i) < key(m) : i > m ? key(m) < key(i) : true) << i;
        // The index hands out points by tree position, and these must be the input points that
        // order() names.
        ASSERT_EQ(serial.point(m), points[order[m]]);
        ASSERT_EQ(parallel.point(m), points[order[m]]);
        // Empty halves are not pushed. An empty range at the very end would put its middle at
        // 100,000, one past the last axis.
        if (lo < m)
            ranges.push_back({lo, m});
        if (m + 1 < hi)
            ranges.push_back({m + 1, hi});
    }
}

// The tree by its definition, for the points' input indices in `order`: each range of two or
// more splits on its widest axis (NaN ignored, the earlier on a tie) at its median by the
// coordinate there, NaN after every number, then the input index.
void referenceTree(const std::vector<Vec3f>& points, std::vector<uint32_t>& order,
                   std::vector<uint8_t>& axes, std::size_t lo, std::size_t hi) {
    // A single point has nothing to split, so its axis keeps the 0 the caller filled in; the index
    // must report 0 for such positions as well.
    if (hi - lo < 2)
        return;
    const auto coordinate = [&](uint32_t i, int axis) {
        return axis == 0 ? points[i].x : axis == 1 ? points[i].y : points[i].z;
    };
    float extent[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The limits start reversed, so an axis with nothing but NaN ends with an extent of
        // -infinity and loses to any axis that has a number, whose extent is at least 0.
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        for (std::size_t k = lo; k < hi; ++k) {
            const float v = coordinate(order[k], axis);
            if (!std::isnan(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        extent[axis] = high - low;
    }
    // The comparisons include equality so that the earlier axis wins a tie: extents of 2, 2 and 1
    // give axis 0, and 1, 2 and 2 give axis 1.
    const int axis = extent[0] >= extent[1] && extent[0] >= extent[2] ? 0
                     : extent[1] >= extent[2]                         ? 1
                                                                      : 2;
    // NaN is dealt with before any coordinates are compared, since less-than is false for it both
    // ways. Ending on the input index makes this a total order without ties, so the median is a
    // single well-defined point.
    const auto before = [&](uint32_t a, uint32_t b) {
        const float x = coordinate(a, axis);
        const float y = coordinate(b, axis);
        if (std::isnan(x) != std::isnan(y))
            return std::isnan(y);
        if (!std::isnan(x) && x != y)
            return x < y;
        return a < b;
    };
    const std::size_t m = lo + (hi - lo) / 2;
    // This puts the median at m, with smaller points before it and larger ones after, in no
    // particular order. That is enough: the recursion depends only on which points a half holds,
    // and each position ends up as the middle of some range.
    std::nth_element(order.begin() + static_cast<std::ptrdiff_t>(lo),
                     order.begin() + static_cast<std::ptrdiff_t>(m),
                     order.begin() + static_cast<std::ptrdiff_t>(hi), before);
    axes[m] = static_cast<uint8_t>(axis);
    referenceTree(points, order, axes, lo, m);
    referenceTree(points, order, axes, m + 1, hi);
}

// Large sets are filled in blocks and split into halves on the pool: the tree must still be the
// one the definition gives, at any thread count.
TEST(PointIndex, LargeSetsBuildTheTreeOfTheDefinitionAtAnyThreadCount) {
    struct Case {
        const char* name;
        std::size_t every; // a point in `every` copies an earlier one, or is NaN
        bool nan;
    };
    const Case cases[] = {{"distinct", 0, false}, {"duplicates", 7, false}, {"NaN", 11, true}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : cases) {
        TestRandom random(9);
        std::vector<Vec3f> points;
        for (int i = 0; i < 300000; ++i)
            points.push_back({random.between(-4, 4), random.between(-1, 1), random.between(0, 2)});
        // The test on `every` comes first because a step of 0 would never end the loop. Starting
        // at 1 keeps i / 3 below i, so a copy comes from an earlier point. In the NaN case point 1
        // loses x and z, while point 12 loses only x and gets z = 1.
        for (std::size_t i = 1; c.every != 0 && i < points.size(); i += c.every)
            points[i] = c.nan ? Vec3f{nan, points[i].y, i % 2 ? nan : 1.0f} : points[i / 3];
        std::vector<uint32_t> order(points.size());
        // The reference starts from the identity order and rearranges it in place, which is what
        // lets its result be compared with order() position by position.
        std::iota(order.begin(), order.end(), 0u);
        std::vector<uint8_t> axes(points.size(), 0);
        referenceTree(points, order, axes, 0, points.size());
        for (const std::size_t threads : {1, 2, 8}) {
            setThreadCount(threads);
            const PointIndex index(points);
            // Put back right after the build, so a failed assertion below cannot leave the changed
            // count to later tests.
            setThreadCount(0);
            ASSERT_EQ(index.size(), points.size());
            for (std::size_t k = 0; k < points.size(); ++k) {
                ASSERT_EQ(index.order()[k], order[k]) << c.name << ", " << threads << " threads";
                ASSERT_EQ(index.axes()[k], axes[k]) << c.name << ", " << threads << " threads";
            }
        }
    }
}

TEST(PointIndex, NaNPointsBuildAndNeverBeatANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3f> points = gridPoints(3000, 5);
    // Every third point is spoiled, in x for odd indices and in y and z for even ones, so each
    // axis meets NaN while it is being split.
    for (std::size_t i = 0; i < points.size(); i += 3)
        points[i] = i % 2 ? Vec3f{nan, 1, 1} : Vec3f{2, nan, nan};
    const PointIndex index(points);
    std::vector<uint32_t> order = index.order();
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> all(points.size());
    std::iota(all.begin(), all.end(), 0u);
    // Once sorted, the order must be 0 to 2999 without gaps: no point was lost or repeated by the
    // build, NaN or not.
    EXPECT_EQ(order, all);

    // The 2000 points left without NaN are the reference set. That is far more than the 8 asked
    // for, so no NaN point should be needed to fill the answer.
    std::vector<Vec3f> finite;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i % 3 != 0)
            finite.push_back(points[i]);
    TestRandom random(6);
    std::size_t found[8];
    float distances[8];
    for (int query = 0; query < 200; ++query) {
        const Vec3f q{random.between(0, 20), random.between(0, 20), random.between(0, 10)};
        ASSERT_EQ(index.nearest(q, 8, found, distances), 8u);
        const std::vector<float> expected = bruteForceDistances(finite, q, 8);
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(distances[i], expected[i]) << i;
            // The spoiled points are those at multiples of 3, so a remainder of 0 would mean that
            // one of them took a number's place.
            ASSERT_NE(found[i] % 3, 0u);
        }
    }
}

TEST(ConcurrentPointIndex, ManyThreadsQueryOneIndex) {
    const std::vector<Vec3f> points = gridPoints(20000, 7);
    const PointIndex index(points);
    TestRandom random(8);
    std::vector<Vec3f> queries;
    for (int i = 0; i < 4000; ++i)
        queries.push_back({random.between(0, 20), random.between(0, 20), random.between(0, 10)});
    constexpr std::size_t k = 8;
    // One flat array holds k results per query, and those of query i begin at i * k. It is filled
    // before the threads start and only read by them afterwards.
    std::vector<std::size_t> expected(queries.size() * k);
    std::vector<float> expectedDistances(queries.size() * k);
    for (std::size_t i = 0; i < queries.size(); ++i)
        index.nearest(queries[i], k, &expected[i * k], &expectedDistances[i * k]);

    constexpr int threadCount = 8;
    // Each thread counts in its own element, so no lock is needed, and the totals are read after
    // all threads have joined.
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            std::size_t found[k];
            float distances[k];
            // The queries are dealt out in turn: thread 0 takes 0, 8, 16 and so on, 500 for each
            // thread, and together they cover all 4000 once.
            for (std::size_t i = t; i < queries.size(); i += threadCount) {
                index.nearest(queries[i], k, found, distances);
                // Indices are compared as well as distances. That is fair even on this grid full
                // of ties, since the order of tied points is fixed by the tree and the query and
                // not by timing.
                if (!std::equal(found, found + k, &expected[i * k]) ||
                    !std::equal(distances, distances + k, &expectedDistances[i * k]))
                    ++mismatches[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
} // namespace velloran
