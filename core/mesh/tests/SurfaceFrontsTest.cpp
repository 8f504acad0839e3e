/*
 * Tests distances measured along a mesh from seed points. A SurfaceGraph is built from a mesh and
 * shared; SurfaceFronts takes it with one seed and radius per front, and distanceTo then
 * classifies a query as straight, surface, unreached or none. The graph also caches the computed
 * fronts, so later sets on the same graph can return the same objects, and a previous set can be
 * passed in to share its detour counts. Flat grids show where straight distances hold, and a
 * folded sheet shows where they must not.
 */
#include "mesh/SurfaceFronts.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceGraph.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace velloran {
namespace {

using testkit::quadGrid;

// An n x n lattice of equilateral triangles of edge 1 in z = 0.
ScalpMesh equilateralPlane(int n) {
    std::vector<Vec3f> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({static_cast<float>(i) + 0.5f * static_cast<float>(j),
                              static_cast<float>(j) * std::sqrt(3.0f) / 2.0f, 0.0f});
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The cell is cut from (i + 1, j) to (i, j + 1), a diagonal of length 1. The other
            // diagonal would be sqrt(3) long, and the triangles would not be equilateral.
            triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return ScalpMesh(std::move(points), std::move(triangles));
}

// Half the gap between the two layers, which are therefore 1 apart.
constexpr float kFoldRadius = 0.5f;
// Length in x of each flat layer.
constexpr float kLayer = 10.0f;

// A strip 4 wide folded back on itself: z = 0 for x in [0, 10], a half circle of radius 0.5
// round x = 10, and z = 1 back to x = 0. The two layers face each other.
ScalpMesh foldedSheet() {
    // The strip's profile in x and z, later repeated along y.
    std::vector<Vec3f> path;
    for (int i = 0; i <= 40; ++i)
        path.push_back({kLayer * static_cast<float>(i) / 40.0f, 0, 0});
    // The arc's ends, i = 0 and i = 8, are skipped because they coincide with the ends of the flat
    // layers; adding them would create zero-length edges.
    for (int i = 1; i < 8; ++i) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * i / 8;
        path.push_back({kLayer + kFoldRadius * static_cast<float>(std::cos(a)), 0,
                        kFoldRadius + kFoldRadius * static_cast<float>(std::sin(a))});
    }
    for (int i = 0; i <= 40; ++i)
        path.push_back({kLayer - kLayer * static_cast<float>(i) / 40.0f, 0, 2 * kFoldRadius});
    // 17 rows spaced 0.25 apart give the width of 4.
    const int columns = static_cast<int>(path.size()), rows = 17;
    std::vector<Vec3f> points;
    for (int j = 0; j < rows; ++j)
        for (const Vec3f& p : path)
            points.push_back({p.x, 0.25f * static_cast<float>(j), p.z});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            const int a = j * columns + i, b = a + 1, c = b + columns, d = a + columns;
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    return ScalpMesh(std::move(points), std::move(triangles));
}

FrontQuery queryAt(const ScalpMesh& mesh, const Vec3f& p) {
    FrontQuery q;
    q.location = mesh.closestPoint(p, 1.0f).location;
    // The position is taken from the snapped location rather than from p, so the two agree even
    // when p is slightly off the surface.
    q.position = mesh.positionAt(q.location);
    return q;
}

SurfaceDistance distance(const SurfaceFronts& fronts, const ScalpMesh& mesh, const Vec3f& p) {
    FrontQuery q = queryAt(mesh, p);
    // Only the first front is used, so it must exist: a set whose first seed is invalid would
    // dereference null here.
    const Vec3f seed = fronts.fronts()[0]->position;
    return fronts.distanceTo(0, q, lengthSquared(q.position - seed));
}

TEST(SurfaceFronts, EquilateralPlaneIsStraightEverywhere) {
    const ScalpMesh plane = equilateralPlane(30);
    const auto graph = std::make_shared<const SurfaceGraph>(plane);
    // Cells hold two triangles each, row by row, so this is the first triangle of cell (10, 15),
    // well inside the plane.
    const StrandRoot seed{2 * (15 * 30 + 10), 0.3f, 0.3f};
    const std::vector<StrandRoot> seeds = {seed};
    const std::vector<float> radii = {8.0f};
    const SurfaceFronts fronts(graph, seeds, radii, nullptr);
    const SurfaceFront& front = *fronts.fronts()[0];
    // On this lattice an edge path is at most 2 / sqrt(3), about 1.155, times as long as the
    // chord. That is close enough for the seed to remain the only anchor, with no detours.
    EXPECT_TRUE(front.detourTriangles.empty());
    EXPECT_EQ(front.anchors.size(), 1u);
    for (const FrontRecord& r : front.records)
        if (std::isfinite(r.distance)) {
            EXPECT_EQ(r.anchor, 0u);
            // Exact equality: with the seed as anchor, the stored distance is the straight length
            // itself, not a sum of edges.
            EXPECT_EQ(r.distance, length(graph->vertex(r.vertex) - front.position));
        }
    // A fixed seed keeps the sample points the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> offset(-5.0f, 5.0f);
    for (int i = 0; i < 200; ++i) {
        // Offsets reach at most 5 * sqrt(2), about 7.07, so the points stay within the radius of
        // 8.
        const Vec3f p = front.position + Vec3f{offset(random), offset(random), 0};
        EXPECT_EQ(distance(fronts, plane, p).kind, SurfaceDistance::straight) << i;
    }
}

TEST(SurfaceFronts, AcrossTheDiagonalsLaterAnchorsAppear) {
    const ScalpMesh grid = quadGrid(40, 40, false);
    const auto graph = std::make_shared<const SurfaceGraph>(grid);
    const std::vector<StrandRoot> seeds = {{2 * (20 * 40 + 20), 0.0f, 0.0f}}; // vertex (20, 20)
    const std::vector<float> radii = {35.0f};
    const SurfaceFronts fronts(graph, seeds, radii, nullptr);
    const SurfaceFront& front = *fronts.fronts()[0];
    EXPECT_EQ(front.position, (Vec3f{20, 20, 0}));
    // Vertices are stored in rows of 41, one more than the 40 cells.
    const auto record = [&](int i, int j) { return front.find(static_cast<uint32_t>(j * 41 + i)); };
    for (int k = 1; k <= 19; ++k) {
        // Along the diagonals the edge path is the chord itself.
        const FrontRecord* along = record(20 + k, 20 + k);
        ASSERT_NE(along, nullptr);
        EXPECT_EQ(along->anchor, 0u) << k;
        // Across them the path is a staircase, about 1.41 times the chord.
        const FrontRecord* across = record(20 + k, 20 - k);
        ASSERT_NE(across, nullptr);
        const float chord = std::sqrt(2.0f) * static_cast<float>(k);
        // Up to k = 10 the seed still serves as anchor. From 18 on a later anchor must have taken
        // over, and the steps between are left open so that the exact switch is not pinned down.
        if (k <= 10) {
            EXPECT_EQ(across->anchor, 0u) << k;
            EXPECT_FLOAT_EQ(across->distance, chord) << k;
        } else if (k >= 18) {
            EXPECT_NE(across->anchor, 0u) << k;
            EXPECT_GT(across->distance, chord) << k;
            // A staircase to k = 19 is 38 long against a chord of about 26.9. Later anchors must
            // keep the result below 1.1 times the chord, about 29.6.
            EXPECT_LT(across->distance, 1.1f * chord) << k;
        }
    }
    EXPECT_FALSE(front.detourTriangles.empty());
}

TEST(SurfaceFronts, FoldedSheetMeasuresTheWayRound) {
    const ScalpMesh sheet = foldedSheet();
    const auto graph = std::make_shared<const SurfaceGraph>(sheet);
    const Vec3f below{5, 2, 0}, above{5, 2, 2 * kFoldRadius};
    const StrandRoot seed = sheet.closestPoint(below, 1.0f).location;
    const std::vector<StrandRoot> seeds = {seed};
    // Five units to the fold, half a circle of radius 0.5 and five units back: about 11.57,
    // although the two points are only 1 apart.
    const float way = 2 * (kLayer - 5) + std::numbers::pi_v<float> * kFoldRadius;

    const std::vector<float> far = {15.0f};
    const SurfaceFronts reaching(graph, seeds, far, nullptr);
    const SurfaceDistance round = distance(reaching, sheet, above);
    EXPECT_EQ(round.kind, SurfaceDistance::surface);
    // The lower bound leaves room below the ideal length, because the mesh replaces the arc by
    // eight chords that are slightly shorter.
    EXPECT_GT(round.distance, 0.97f * way);
    EXPECT_LT(round.distance, 1.1f * way);
    EXPECT_TRUE(std::isfinite(round.twist));
    // The twist is an angle of at most half a turn either way.
    EXPECT_LE(std::fabs(round.twist), std::numbers::pi_v<float>);
    EXPECT_EQ(distance(reaching, sheet, below + Vec3f{0.05f, 0.05f, 0}).kind,
              SurfaceDistance::straight);

    // In the seed's own triangle the straight distance stands, even for a point far above.
    FrontQuery own{seed, above, {}, false};
    EXPECT_EQ(reaching.distanceTo(0, own, lengthSquared(above - below)).kind,
              SurfaceDistance::straight);

    // The straight distance of 1 is within this radius but the way round is not, so the point must
    // count as unreached instead of close.
    const std::vector<float> near = {3.0f};
    const SurfaceFronts short_(graph, seeds, near, nullptr);
    EXPECT_EQ(distance(short_, sheet, above).kind, SurfaceDistance::unreached);
}

TEST(SurfaceFronts, RadiusZeroStillTouchesTheSeedTriangleRing) {
    const ScalpMesh grid = quadGrid(6, 6, false);
    const auto graph = std::make_shared<const SurfaceGraph>(grid);
    const StrandRoot seed{2 * (3 * 6 + 3), 0.2f, 0.1f};
    // Even at radius 0 the front holds the corners of the seed's triangle and all their
    // neighbours, so queries next to the seed find records.
    const std::shared_ptr<const SurfaceFront> front = graph->computeFront(seed, 0.0f);
    for (int c = 0; c < 3; ++c) {
        const uint32_t corner = graph->corner(static_cast<std::size_t>(seed.face), c);
        ASSERT_NE(front->find(corner), nullptr);
        for (const uint32_t n : graph->neighborsOf(corner))
            EXPECT_NE(front->find(n), nullptr) << n;
    }
    // Vertex 0 is the grid's far corner, outside that ring, which shows that the front does not
    // simply cover everything.
    EXPECT_EQ(front->find(0), nullptr);
}

TEST(SurfaceFronts, ReusesFrontsAndDetourCounts) {
    const ScalpMesh grid = quadGrid(30, 30, false);
    const auto graph = std::make_shared<const SurfaceGraph>(grid);
    const std::vector<StrandRoot> seeds = {
        {100, 0.2f, 0.3f}, {900, 0.5f, 0.1f}, {1500, 0.1f, 0.1f}};
    const std::vector<float> radii = {20.0f, 20.0f, 12.0f};
    const SurfaceFronts first(graph, seeds, radii, nullptr);
    const SurfaceFronts cached(graph, seeds, radii, nullptr);
    for (std::size_t d = 0; d < 3; ++d)
        EXPECT_EQ(cached.fronts()[d], first.fronts()[d]) << d;
    // Detour counts are not cached by the graph; they are shared only through the previous set, as
    // the next check shows.
    EXPECT_NE(cached.detourCounts(), first.detourCounts());

    const SurfaceFronts same(graph, seeds, radii, &first);
    EXPECT_EQ(same.detourCounts(), first.detourCounts());

    std::vector<StrandRoot> moved = seeds;
    // Only the second seed moves, so the fronts of the other two must be the same objects as
    // before.
    moved[1] = {1200, 0.25f, 0.25f};
    const SurfaceFronts next(graph, moved, radii, &first);
    EXPECT_EQ(next.fronts()[0], first.fronts()[0]);
    EXPECT_NE(next.fronts()[1], first.fronts()[1]);
    EXPECT_EQ(next.fronts()[2], first.fronts()[2]);
    const SurfaceFronts fresh(graph, moved, radii, nullptr);
    // The counts are compared by value: with a previous set given, they must match those of a set
    // made without one.
    EXPECT_EQ(*next.detourCounts(), *fresh.detourCounts());
    std::size_t listed = 0;
    for (const int32_t c : *next.detourCounts())
        listed += static_cast<std::size_t>(c);
    // Rules out the case where the two count arrays agree merely because both are all zero.
    EXPECT_GT(listed, 0u);

    // A previous set on another graph, or with another seed count, is not used.
    const auto other = std::make_shared<const SurfaceGraph>(grid);
    const SurfaceFronts elsewhere(other, seeds, radii, &first);
    EXPECT_NE(elsewhere.fronts()[0], first.fronts()[0]);
    const std::vector<StrandRoot> two(seeds.begin(), seeds.begin() + 2);
    const SurfaceFronts fewer(graph, two, std::vector<float>(radii.begin(), radii.begin() + 2),
                              &first);
    EXPECT_NE(fewer.detourCounts(), first.detourCounts());
}

TEST(SurfaceFronts, InvalidSeedsHaveNoFront) {
    const ScalpMesh grid = quadGrid(4, 4, false);
    const auto graph = std::make_shared<const SurfaceGraph>(grid);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The grid has 32 triangles, so -1 and 32 lie just outside the range. The next two seeds are
    // valid but have a negative and a NaN radius, and the fifth has no radius at all, as radii
    // holds only four entries.
    const std::vector<StrandRoot> seeds = {{-1, 0, 0}, {32, 0, 0}, {3, 0, 0}, {3, 0, 0}, {5, 0, 0}};
    const std::vector<float> radii = {1.0f, 1.0f, -1.0f, nan};
    const SurfaceFronts fronts(graph, seeds, radii, nullptr);
    for (std::size_t d = 0; d < seeds.size(); ++d) {
        EXPECT_FALSE(fronts.fronts()[d]) << d;
        // Seeds without a front still have an entry, set to infinity, so the arrays stay aligned
        // with the seeds.
        EXPECT_EQ(fronts.squaredRadii()[d], std::numeric_limits<float>::infinity());
        FrontQuery q{{3, 0.1f, 0.1f}, {}, {}, false};
        EXPECT_EQ(fronts.distanceTo(d, q, 0.0f).kind, SurfaceDistance::none);
    }
    const SurfaceFronts valid(graph, std::vector<StrandRoot>{{3, 0.1f, 0.1f}},
                              std::vector<float>{2.0f}, nullptr);
    // The stored radius is reduced by a factor of 0.999 before squaring: 2 becomes 1.998, and the
    // square is about 3.992.
    EXPECT_FLOAT_EQ(valid.squaredRadii()[0], (2.0f * 0.999f) * (2.0f * 0.999f));
    // A valid front gives none as well when the query's own triangle is out of range.
    FrontQuery off{{32, 0, 0}, {}, {}, false};
    EXPECT_EQ(valid.distanceTo(0, off, 0.0f).kind, SurfaceDistance::none);
}

TEST(SurfaceFronts, FrontCacheEmptiesPastItsLimit) {
    const auto graph = std::make_shared<const SurfaceGraph>(quadGrid(1, 1, false));
    // The radii differ while the seed stays at its default, so each front gets its own key; whole
    // numbers up to 32768 are exact in a float.
    for (int i = 0; i < 32768; ++i) {
        auto front = std::make_shared<SurfaceFront>();
        front->radius = static_cast<float>(i);
        graph->cacheFront(front);
    }
    EXPECT_EQ(graph->cachedFrontCount(), 32768u);
    auto front = std::make_shared<SurfaceFront>();
    front->radius = static_cast<float>(32768);
    graph->cacheFront(front);
    // One front past the limit drops all the others and keeps only the new one.
    EXPECT_EQ(graph->cachedFrontCount(), 1u);
    EXPECT_EQ(graph->cachedFront({}, 32768.0f), front);
    // The front of radius 0 went with the rest, so looking it up as -0.0f finds nothing either.
    EXPECT_EQ(graph->cachedFront({}, -0.0f), nullptr);
}

TEST(SurfaceFronts, ChordAndTriangleHelpers) {
    const Vec3f up{0, 0, 1};
    EXPECT_TRUE(chordFollowsSurface({1, 0, 0}, 1.0f, up, up));
    // The arguments are the chord, its length and the normals at both ends. A rise of 0.5 over 1,
    // about 27 degrees, still passes, while 45 degrees in the next case does not.
    EXPECT_TRUE(chordFollowsSurface({1, 0, 0.5f}, length(Vec3f{1, 0, 0.5f}), up, up));
    EXPECT_FALSE(chordFollowsSurface({1, 0, 1}, length(Vec3f{1, 0, 1}), up, up));
    // Only the second normal differs from the first case, so the surface at both ends matters. A
    // NaN length, below, also counts as not following.
    EXPECT_FALSE(chordFollowsSurface({1, 0, 0}, 1.0f, up, normalized(Vec3f{1, 0, 0.5f})));
    EXPECT_FALSE(chordFollowsSurface({1, 0, 0}, std::nanf(""), up, up));
    const Vec3f a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    // The three points are nearest to the inside, a corner and an edge: height 3 gives 9, corner a
    // is 1 + 1 = 2 away, and (2, 2) is nearest to (1, 1) on the long edge, again 2.
    EXPECT_FLOAT_EQ(pointTriangleDistanceSquared({0.5f, 0.5f, 3}, a, b, c), 9.0f);
    EXPECT_FLOAT_EQ(pointTriangleDistanceSquared({-1, -1, 0}, a, b, c), 2.0f);
    EXPECT_FLOAT_EQ(pointTriangleDistanceSquared({2, 2, 0}, a, b, c), 2.0f);
}

TEST(ConcurrentSurfaceFronts, ThreadsMissingOneFront) {
    const ScalpMesh grid = quadGrid(8, 8, false);
    const auto graph = std::make_shared<const SurfaceGraph>(grid);
    const std::vector<StrandRoot> seeds = {{40, 0.3f, 0.3f}};
    const std::vector<float> radii = {4.0f};
    std::vector<std::shared_ptr<const SurfaceFront>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back(
            [&, i] { got[i] = SurfaceFronts(graph, seeds, radii, nullptr).fronts()[0]; });
    for (std::thread& t : threads)
        t.join();
    for (const auto& front : got) {
        ASSERT_TRUE(front);
        EXPECT_EQ(front->records.size(), got[0]->records.size());
        for (std::size_t r = 0; r < front->records.size(); ++r)
            EXPECT_EQ(front->records[r].distance, got[0]->records[r].distance);
    }
    // However many threads computed the front, the cache keeps one entry for the key.
    EXPECT_EQ(graph->cachedFrontCount(), 1u);
}

} // namespace
} // namespace velloran
