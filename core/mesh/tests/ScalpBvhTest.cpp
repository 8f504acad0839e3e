/*
 * Checks the bounding volume tree over a mesh's triangles: its shape, its boxes, the packed
 * four-wide copy that rays walk, and the word buffer made for the GPU. Two structural checkers
 * walk a tree and are shared by the tests, while a plain serial median split serves as the
 * reference for large builds. Builds at several thread counts must agree exactly, so their results
 * are compared by index or by bytes. Tests that set the thread count put it back to 0 straight
 * after the build. The meshes lean on ties, coincident triangles and NaN or infinite coordinates,
 * where the order of a split is easiest to get wrong.
 */
#include "mesh/ScalpBvh.h"

#include "mesh/tests/bumpySphere.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::makeBumpySphere;

// n triangles in a row along x, each a small right triangle.
ScalpMesh makeRow(int n) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    // Triangles share no points, and their box centres lie at x = i + 0.25, so all centres are
    // distinct and every split falls along x.
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i);
        points.push_back({x, 0, 0});
        points.push_back({x + 0.5f, 0, 0});
        points.push_back({x, 0.5f, 0});
        triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    return ScalpMesh(std::move(points), std::move(triangles));
}

// Checks the structure: children follow parents, every triangle sits in exactly one leaf, leaves
// are ascending, and every box holds its triangles' points.
void expectWellFormed(const ScalpMesh& mesh, const ScalpMesh::FittedBvh& fitted) {
    const ScalpMesh::BvhTree& tree = *fitted.tree;
    // Boxes are kept beside the nodes, not in them: bounds[i] belongs to nodes[i].
    ASSERT_EQ(fitted.bounds.size(), tree.nodes.size());
    std::vector<int> seen(mesh.triangles().size(), 0);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const auto& node = tree.nodes[i];
        // A count of 0 marks an inner node, whose first is the index of the first of two adjacent
        // children. Children having higher indices than their parent rules out cycles, and lets
        // boxes be fitted in one pass from the last node to the first.
        if (node.count == 0) {
            ASSERT_GT(node.first, i);
            ASSERT_LT(node.first + 1, tree.nodes.size());
            continue;
        }
        const auto begin = tree.triangleOrder.begin() + node.first;
        EXPECT_TRUE(std::is_sorted(begin, begin + node.count)) << "leaf " << i;
        for (uint32_t k = 0; k < node.count; ++k) {
            const uint32_t t = tree.triangleOrder[node.first + k];
            ++seen[t];
            for (const int32_t index : mesh.triangles()[t]) {
                const Vec3f& p = mesh.points()[index];
                const Box3f& box = fitted.bounds[i];
                // NaN coordinates never enter a box.
                EXPECT_TRUE(!(p.x < box.min.x) && !(p.x > box.max.x) && !(p.y < box.min.y) &&
                            !(p.y > box.max.y) && !(p.z < box.min.z) && !(p.z > box.max.z))
                    << "leaf " << i << " triangle " << t;
            }
        }
    }
    for (std::size_t t = 0; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], 1) << "triangle " << t;
}

// Checks the packed copy that rays walk against the tree: under the root's wide node every entry
// of the tree order lies in exactly one leaf, whose lanes hold a run of consecutive entries with
// their triangles' corners (unused lanes repeating the last), every slot's box holds its
// triangles' corners, inner slots refer to later nodes, and empty slots hold count 0, first ~0u
// and the box at +inf.
void expectWideTreeWellFormed(const ScalpMesh& mesh, const ScalpMesh::FittedBvh& fitted) {
    const ScalpMesh::BvhTree& tree = *fitted.tree;
    const detail::PackedBvh& packed = fitted.packed;
    if (tree.nodes[0].count != 0) {
        EXPECT_TRUE(packed.wide.empty());
        return;
    }
    // The inverse of triangleOrder: from a triangle to its place in the order. It lets the walk
    // below recognise consecutive entries from the triangle numbers stored in the lanes.
    std::vector<uint32_t> entryOf(tree.triangleOrder.size());
    for (uint32_t e = 0; e < entryOf.size(); ++e)
        entryOf[tree.triangleOrder[e]] = e;
    std::vector<int> seen(tree.triangleOrder.size(), 0);
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The triangles under wide node w, its slots checked on the way.
    const auto trianglesUnder = [&](const auto& self, uint32_t w) -> std::vector<uint32_t> {
        std::vector<uint32_t> all;
        const detail::WideNode& node = packed.wide[w];
        for (int k = 0; k < detail::wideSlots; ++k) {
            SCOPED_TRACE("wide node " + std::to_string(w) + " slot " + std::to_string(k));
            if (node.first[k] == ~0u) {
                EXPECT_EQ(node.count[k], 0u);
                for (int a = 0; a < 3; ++a)
                    EXPECT_TRUE(node.lo[a][k] == inf && node.hi[a][k] == inf);
                continue;
            }
            std::vector<uint32_t> under;
            if (node.count[k] == 0) {
                // Strictly later nodes also guarantee that this recursion ends. The lambda is
                // handed itself as self because it has no name to call inside its own body.
                EXPECT_GT(node.first[k], w);
                under = self(self, node.first[k]);
            } else {
                // For a leaf, first counts blocks of four lanes, not triangles, and the count is
                // rounded up to whole blocks. A leaf of 5 takes two blocks: i = 0 to 4 are real
                // triangles, and i = 5 to 7 must repeat the fifth.
                for (uint32_t i = 0; i < (node.count[k] + 3) / 4 * 4; ++i) {
                    const detail::TriangleLanes& lanes = packed.lanes[node.first[k] + i / 4];
                    const uint32_t t = lanes.triangle[i % 4];
                    if (i >= node.count[k]) {
                        EXPECT_EQ(t, under.back());
                        continue;
                    }
                    // The first triangle is compared with itself and fixes where the run begins;
                    // the i-th must then sit i places after it in the tree's order.
                    EXPECT_EQ(entryOf[t], entryOf[under.empty() ? t : under.front()] + i);
                    // Each corner array is indexed by axis first and lane second, so rows[c][a][k]
                    // is coordinate a of corner c for the triangle in lane k.
                    const float(*rows[3])[4] = {lanes.a, lanes.b, lanes.c};
                    for (int c = 0; c < 3; ++c) {
                        const Vec3f& p = mesh.points()[mesh.triangles()[t][c]];
                        EXPECT_EQ((Vec3f{rows[c][0][i % 4], rows[c][1][i % 4], rows[c][2][i % 4]}),
                                  p);
                    }
                    ++seen[entryOf[t]];
                    under.push_back(t);
                }
            }
            // This runs for inner slots as well, with every triangle gathered below them, so boxes
            // are checked at each level and not just at the leaves. The negated comparisons let
            // NaN coordinates through, since these do not widen a box.
            for (const uint32_t t : under)
                for (const int32_t index : mesh.triangles()[t]) {
                    const Vec3f& p = mesh.points()[index];
                    const float x[3] = {p.x, p.y, p.z};
                    for (int a = 0; a < 3; ++a)
                        EXPECT_TRUE(!(x[a] < node.lo[a][k]) && !(x[a] > node.hi[a][k]))
                            << "triangle " << t;
                }
            all.insert(all.end(), under.begin(), under.end());
        }
        return all;
    };
    // The walk starts at wide node 0, the root. An entry it does not reach keeps a count of 0 and
    // fails below, and one reached twice fails with 2.
    trianglesUnder(trianglesUnder, 0);
    for (std::size_t e = 0; e < seen.size(); ++e)
        EXPECT_EQ(seen[e], 1) << "entry " << e;
}

// Rows of every length from one leaf through partly filled wide nodes to many, a leaf of 100
// coincident triangles below the root, and a sphere built at 1 and at 8 threads, whose packed
// copies are the same bytes.
TEST(ScalpBvh, RaysWalkAPackedCopyOfTheWholeTree) {
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE("row of " + std::to_string(n));
        const ScalpMesh row = makeRow(n);
        expectWideTreeWellFormed(row, row.bvh());
    }
    std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Coincident triangles cannot be told apart by position, so leaves far above four triangles
    // arise. By the rule in medianSplitReference the 120 triangles halve at 60, and the first
    // half, all coincident, becomes a leaf that fills 15 blocks of lanes.
    std::vector<ScalpMesh::Triangle> triangles(100, {0, 1, 2});
    for (int i = 1; i <= 20; ++i) {
        const float x = static_cast<float>(i);
        const int base = static_cast<int>(points.size());
        points.insert(points.end(), {{x, 0, 0}, {x + 0.5f, 0, 0}, {x, 0.5f, 0}});
        triangles.push_back({base, base + 1, base + 2});
    }
    const ScalpMesh clump(std::move(points), std::move(triangles));
    expectWideTreeWellFormed(clump, clump.bvh());

    const ScalpMesh sphere = makeBumpySphere(40, 50);
    ScalpMesh::FittedBvh builds[2];
    for (const int k : {0, 1}) {
        // The thread count outlives this build, so it is set back before the checks and before
        // other tests run.
        setThreadCount(k == 0 ? 1 : 8);
        buildBvh(sphere, builds[k]);
        setThreadCount(0);
        expectWideTreeWellFormed(sphere, builds[k]);
    }
    const detail::PackedBvh& one = builds[0].packed;
    const detail::PackedBvh& eight = builds[1].packed;
    // The sizes must agree before the bytes are compared, or memcmp could read past the end of the
    // shorter array.
    ASSERT_EQ(one.wide.size(), eight.wide.size());
    ASSERT_EQ(one.lanes.size(), eight.lanes.size());
    // Comparing bytes is stricter than comparing floats: it also tells -0 from +0 and covers
    // unused lanes and empty slots.
    EXPECT_EQ(std::memcmp(one.wide.data(), eight.wide.data(), one.wide.size() * sizeof one.wide[0]),
              0);
    EXPECT_EQ(
        std::memcmp(one.lanes.data(), eight.lanes.data(), one.lanes.size() * sizeof one.lanes[0]),
        0);
}

TEST(ScalpBvh, SmallMeshesAreOneLeaf) {
    for (int n = 1; n <= 4; ++n) {
        const ScalpMesh mesh = makeRow(n);
        const auto& tree = *mesh.bvh().tree;
        ASSERT_EQ(tree.nodes.size(), 1u) << n;
        EXPECT_EQ(tree.nodes[0].count, static_cast<uint32_t>(n));
        EXPECT_FALSE(mesh.usesRefitTree());
    }
    const ScalpMesh five = makeRow(5);
    // Five is the smallest row that splits: a root with leaves of 2 and 3 triangles.
    EXPECT_EQ(five.bvh().tree->nodes.size(), 3u);
    expectWellFormed(five, five.bvh());
}

TEST(ScalpBvh, CoincidentCentresStayOneLeaf) {
    // All 100 centres are the same point, so the range has no extent on any axis and is not split,
    // though it is far above four triangles.
    std::vector<ScalpMesh::Triangle> triangles(100, {0, 1, 2});
    const ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::move(triangles));
    const auto& tree = *mesh.bvh().tree;
    ASSERT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.nodes[0].count, 100u);
    expectWellFormed(mesh, mesh.bvh());
}

TEST(ScalpBvh, BuildIsWellFormedAndRepeatable) {
    const ScalpMesh mesh = makeBumpySphere(40, 50);
    expectWellFormed(mesh, mesh.bvh());
    const ScalpMesh again(mesh.points(), mesh.triangles());
    const auto& a = *mesh.bvh().tree;
    const auto& b = *again.bvh().tree;
    EXPECT_EQ(a.triangleOrder, b.triangleOrder);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        EXPECT_EQ(a.nodes[i].first, b.nodes[i].first);
        EXPECT_EQ(a.nodes[i].count, b.nodes[i].count);
    }
}

TEST(ScalpBvh, ParallelBuildEqualsTheOneThreadBuildNodeForNode) {
    // 200,000 small triangles on a coarse grid of 40 x 40 x 3 cells: centres tie in every median
    // selection, and cells holding more than 4 triangles end as leaves of coincident centres.
    testkit::TestRandom random(3);
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    // 200,000 triangles over 4,800 cells put about 42 in each, all with the same box centre. Whole
    // numbers for the corners make those ties exact.
    for (int i = 0; i < 200000; ++i) {
        const Vec3f corner{std::floor(random.next() * 40), std::floor(random.next() * 40),
                           std::floor(random.next() * 3)};
        const int base = static_cast<int>(points.size());
        points.insert(points.end(), {corner, corner + Vec3f{1, 0, 0}, corner + Vec3f{0, 1, 0}});
        triangles.push_back({base, base + 1, base + 2});
    }
    const ScalpMesh mesh(std::move(points), std::move(triangles));
    // Builds into a tree of its own instead of asking mesh.bvh(), so each call does the full build
    // at the given thread count.
    const auto buildWith = [&](std::size_t threads) {
        setThreadCount(threads);
        ScalpMesh::FittedBvh fitted;
        buildBvh(mesh, fitted);
        setThreadCount(0);
        return fitted;
    };
    const ScalpMesh::FittedBvh one = buildWith(1);
    expectWellFormed(mesh, one);
    for (const std::size_t threads : {std::size_t{8}, std::size_t{0}}) {
        SCOPED_TRACE(threads);
        const ScalpMesh::FittedBvh many = buildWith(threads);
        EXPECT_EQ(many.tree->triangleOrder, one.tree->triangleOrder);
        ASSERT_EQ(many.tree->nodes.size(), one.tree->nodes.size());
        for (std::size_t i = 0; i < one.tree->nodes.size(); ++i) {
            ASSERT_EQ(many.tree->nodes[i].first, one.tree->nodes[i].first) << i;
            ASSERT_EQ(many.tree->nodes[i].count, one.tree->nodes[i].count) << i;
            ASSERT_EQ(std::memcmp(&many.bounds[i], &one.bounds[i], sizeof(Box3f)), 0) << i;
        }
    }
}

// The one-thread build as selectMedian alone made it: every split's range ordered about its
// median by nth_element on the centres' order (value, NaN after every number, then triangle),
// nodes numbered as they are made with the second child's range split first.
ScalpMesh::BvhTree medianSplitReference(const ScalpMesh& mesh) {
    struct Item {
        Vec3f centre;
        uint32_t triangle;
    };
    std::vector<Item> items;
    for (std::size_t t = 0; t < mesh.triangles().size(); ++t) {
        Box3f box;
        for (const int32_t p : mesh.triangles()[t])
            box.extend(mesh.points()[static_cast<std::size_t>(p)]);
        // The centre is the middle of the triangle's box, not the mean of its corners; the two can
        // order triangles differently, and the tree would then differ.
        items.push_back({(box.min + box.max) * 0.5f, static_cast<uint32_t>(t)});
    }
    const auto value = [](const Item& item, int axis) {
        return axis == 0 ? item.centre.x : axis == 1 ? item.centre.y : item.centre.z;
    };
    ScalpMesh::BvhTree tree;
    tree.triangleOrder.resize(items.size());
    tree.nodes.push_back({});
    struct Range {
        uint32_t node, start, end;
    };
    std::vector<Range> ranges{{0, 0, static_cast<uint32_t>(items.size())}};
    while (!ranges.empty()) {
        const Range r = ranges.back();
        ranges.pop_back();
        Box3f centres;
        for (uint32_t i = r.start; i < r.end; ++i)
            centres.extend(items[i].centre);
        const Vec3f e = centres.max - centres.min;
        const float largest = std::max({e.x, e.y, e.z});
        // Written as a negation so that a NaN extent, such as inf - inf when the centres are all
        // infinite, ends in a leaf just as a zero extent does.
        if (r.end - r.start <= 4 || !(largest > 0.0f)) {
            for (uint32_t i = r.start; i < r.end; ++i)
                tree.triangleOrder[i] = items[i].triangle;
            // nth_element leaves the order within each half unspecified, so the leaf is sorted to
            // make its content independent of how the selection was done.
            std::sort(tree.triangleOrder.begin() + r.start, tree.triangleOrder.begin() + r.end);
            tree.nodes[r.node] = {r.start, r.end - r.start};
            continue;
        }
        // Equal extents prefer x, then y: (2, 2, 1) splits on x and (1, 2, 2) on y. Another choice
        // on ties would give another tree.
        const int axis = e.x >= e.y && e.x >= e.z ? 0 : e.y < e.z ? 2 : 1;
        const uint32_t mid = r.start + (r.end - r.start) / 2;
        // The triangle number settles every tie, so no two items are equivalent and the set on
        // each side of the median is fully determined. That is what allows a parallel selection by
        // another method to match this one exactly.
        std::nth_element(items.begin() + r.start, items.begin() + mid, items.begin() + r.end,
                         [&](const Item& a, const Item& b) {
                             const float x = value(a, axis), y = value(b, axis);
                             // -0 and +0 are neither less than the other, so they fall through to
                             // the triangle number like any other tie.
                             if (x < y || y < x)
                                 return x < y;
                             // When just one value is NaN, a comes first if b is the NaN one.
                             // Without this step NaN would tie with every number, and the
                             // comparison would not be the strict weak order that nth_element
                             // requires.
                             if (std::isnan(x) != std::isnan(y))
                                 return std::isnan(y);
                             return a.triangle < b.triangle;
                         });
        // Both children are added together, so the parent needs to store just the first index. The
        // parent is written by index afterwards, as push_back may move the nodes.
        const auto left = static_cast<uint32_t>(tree.nodes.size());
        tree.nodes.push_back({});
        tree.nodes.push_back({});
        tree.nodes[r.node] = {left, 0};
        // The stack hands back the range pushed last, which fixes the numbering. With 10 triangles
        // the root gets children 1 and 2, node 2 is split first into 3 and 4, and node 1 then into
        // 5 and 6.
        ranges.push_back({left, r.start, mid});
        ranges.push_back({left + 1, mid, r.end});
    }
    return tree;
}

// The nodes and order as the reference makes them, and the boxes, bit for bit, as a refit of the
// same tree to the same mesh fits them: the build fits its leaves from the packed corners.
TEST(ScalpBvh, LargeBuildsEqualTheMedianSplitReferenceAndItsRefitAtAnyThreadCount) {
    // Above 32768 triangles the top splits are selected in parallel. Centres on few distinct
    // values tie in every selection, with -0 beside +0, infinities and NaN among them.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {-0.0f, 0.0f, 1.0f, -2.5f, inf, -inf, nan, 1e-30f, 3.0f};
    testkit::TestRandom random(5);
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int i = 0; i < 70000; ++i) {
        // Scaling by 8.999 and truncating keeps the index within 0 to 8 for any draw from 0 to 1,
        // the end included.
        const auto pick = [&] { return values[static_cast<int>(random.next() * 8.999f)]; };
        const Vec3f corner{pick(), pick() + random.between(0, 1), pick()};
        const int base = static_cast<int>(points.size());
        // Two corners coincide, so the triangles have no area; their boxes still extend by 0.5 on
        // y wherever the corner's y is finite.
        points.insert(points.end(), {corner, corner, corner + Vec3f{0, 0.5f, 0}});
        triangles.push_back({base, base + 1, base + 2});
    }
    const ScalpMesh ties(std::move(points), std::move(triangles));
    const ScalpMesh sphere = makeBumpySphere(150, 150);
    for (const ScalpMesh* mesh : {&ties, &sphere}) {
        const ScalpMesh& m = *mesh;
        // Guards the purpose of the test: a smaller mesh would stay under the size at which the
        // top splits run in parallel.
        ASSERT_GT(m.triangles().size(), 40000u);
        const ScalpMesh::BvhTree reference = medianSplitReference(m);
        for (const std::size_t threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(threads);
            setThreadCount(threads);
            ScalpMesh::FittedBvh fitted;
            buildBvh(m, fitted);
            setThreadCount(0);
            ASSERT_EQ(fitted.tree->triangleOrder, reference.triangleOrder);
            ASSERT_EQ(fitted.tree->nodes.size(), reference.nodes.size());
            for (std::size_t i = 0; i < reference.nodes.size(); ++i) {
                ASSERT_EQ(fitted.tree->nodes[i].first, reference.nodes[i].first) << i;
                ASSERT_EQ(fitted.tree->nodes[i].count, reference.nodes[i].count) << i;
            }
            std::vector<Box3f> refitted;
            // The refit reads the mesh's points while the build read its packed corners. Comparing
            // bytes shows any difference in the order of merging, such as -0 against +0.
            fitted.tree->computeBounds(m.triangles(), m.points(), refitted);
            ASSERT_EQ(fitted.bounds.size(), refitted.size());
            for (std::size_t i = 0; i < refitted.size(); ++i)
                ASSERT_EQ(std::memcmp(&fitted.bounds[i], &refitted[i], sizeof(Box3f)), 0) << i;
        }
    }
}

TEST(ScalpBvh, NonFiniteCentresBuild) {
    // Triangles spanning -inf to +inf on x have a NaN centre there; NaN and infinite points mix.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int i = 0; i < 300; ++i) {
        const float x = static_cast<float>(i % 17);
        const int base = static_cast<int>(points.size());
        if (i % 3 == 0)
            points.insert(points.end(), {{-inf, x, 0}, {inf, x, 1}, {0, x, 2}});
        else if (i % 3 == 1)
            points.insert(points.end(), {{nan, x, 0}, {x, nan, 1}, {x, 1, nan}});
        else
            points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        triangles.push_back({base, base + 1, base + 2});
    }
    const ScalpMesh mesh(std::move(points), std::move(triangles));
    expectWellFormed(mesh, mesh.bvh());
    // Finite triangles must still be found among the others. Triangle 20 has x = 20 % 17 = 3 and
    // corners (3, 0, 0), (4, 0, 0) and (3, 1, 0), so it contains the query point and the hit lies
    // at z = 0.
    const SurfacePoint hit = mesh.closestPoint({3.2f, 0.2f, 0.0f}, inf);
    EXPECT_GE(hit.location.face, 0);
    EXPECT_EQ(hit.position.z, 0.0f);
}

TEST(ScalpBvh, WithPointsRefitsOnlyAQueriedMesh) {
    const ScalpMesh base = makeBumpySphere(20, 30);
    std::vector<Vec3f> moved = base.points();
    for (Vec3f& p : moved)
        p = p * 1.5f + Vec3f{0.25f, 0, 0};

    // The base has not been queried yet, so there is no built tree to share and the copy will
    // build its own.
    const ScalpMesh unqueried = base.withPoints(moved);
    EXPECT_FALSE(unqueried.usesRefitTree());

    (void)base.closestPoint({0, 0, 2}, 10.0f);
    const ScalpMesh frame = base.withPoints(moved);
    EXPECT_TRUE(frame.usesRefitTree());
    // This compares the tree pointers, not their contents: the frame shares the base's nodes and
    // order and has boxes of its own.
    EXPECT_EQ(frame.bvh().tree, base.bvh().tree);
    expectWellFormed(frame, frame.bvh());

    // A frame of a frame refits the same built tree, never a refit of a refit.
    const ScalpMesh next = frame.withPoints(base.points());
    EXPECT_EQ(next.bvh().tree, base.bvh().tree);

    const ScalpMesh& fresh = frame;
    // freshBvh splits the moved points anew even though the frame holds a refit tree, so its order
    // must match that of a mesh constructed from those points.
    EXPECT_NE(fresh.freshBvh().tree, base.bvh().tree);
    EXPECT_FALSE(fresh.freshBvh().refitted);
    const ScalpMesh rebuilt(moved, base.triangles());
    EXPECT_EQ(fresh.freshBvh().tree->triangleOrder, rebuilt.bvh().tree->triangleOrder);
}

// Reads a buffer word as a float.
float wordFloat(const std::vector<uint32_t>& words, std::size_t i) {
    return std::bit_cast<float>(words[i]);
}

TEST(ScalpBvh, GpuBufferDescribesTheFreshTree) {
    EXPECT_EQ(ScalpMesh({{0, 0, 0}}, {}).gpuBvh(), nullptr);

    const ScalpMesh base = makeBumpySphere(12, 16);
    (void)base.bvh();
    // The base was queried above, so the frame carries a refit tree. Turning and stretching the
    // points makes a fresh tree a real alternative to it, and the buffer is held against the
    // rebuilt mesh.
    std::vector<Vec3f> moved = base.points();
    for (Vec3f& p : moved)
        p = Vec3f{p.y, -p.x, p.z * 2.0f};
    const ScalpMesh frame = base.withPoints(moved);
    const ScalpMesh rebuilt(moved, base.triangles());
    const auto words = frame.gpuBvh();
    ASSERT_NE(words, nullptr);
    const auto& w = *words;
    const ScalpMesh::FittedBvh& expected = rebuilt.bvh();
    const auto nodeCount = expected.tree->nodes.size();
    // Seven header words come first: the node count, then where the nodes, boxes, triangle order,
    // points, normals and triangles begin. For makeRow(5), with 3 nodes, 5 triangles and 15
    // points, these would be 3, 7, 13, 31, 36, 81 and 126, with 141 words in all.
    ASSERT_EQ(w[0], nodeCount);
    ASSERT_EQ(w[1], 7u);
    const std::size_t pointCount = moved.size();
    const std::size_t triangleCount = base.triangles().size();
    EXPECT_EQ(w[2], 7 + 2 * nodeCount);
    EXPECT_EQ(w[3], w[2] + 6 * nodeCount);
    EXPECT_EQ(w[4], w[3] + triangleCount);
    EXPECT_EQ(w[5], w[4] + 3 * pointCount);
    EXPECT_EQ(w[6], w[5] + 3 * pointCount);
    ASSERT_EQ(w.size(), w[6] + 3 * triangleCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        EXPECT_EQ(w[7 + 2 * i], expected.tree->nodes[i].first);
        EXPECT_EQ(w[8 + 2 * i], expected.tree->nodes[i].count);
        const Box3f& box = expected.bounds[i];
        // A box takes six words, min x, y, z and then max x, y, z, so word 4 is max.y.
        EXPECT_EQ(wordFloat(w, w[2] + 6 * i), box.min.x);
        EXPECT_EQ(wordFloat(w, w[2] + 6 * i + 4), box.max.y);
    }
    for (std::size_t t = 0; t < triangleCount; ++t) {
        EXPECT_EQ(w[w[3] + t], expected.tree->triangleOrder[t]);
        EXPECT_EQ(static_cast<int32_t>(w[w[6] + 3 * t + 2]), base.triangles()[t][2]);
    }
    for (std::size_t i = 0; i < pointCount; ++i) {
        EXPECT_EQ(wordFloat(w, w[4] + 3 * i + 1), moved[i].y);
        EXPECT_EQ(wordFloat(w, w[5] + 3 * i + 2), rebuilt.normals()[i].z);
    }
}

TEST(ScalpBvh, BoxDistanceAndRayEntry) {
    const Box3f box{{0, 0, 0}, {1, 2, 3}};
    EXPECT_EQ(boxDistanceSquared(box, {0.5f, 1, 1}), 0.0f);
    // The point is 1 outside on x, 2 outside on y and on the face in z, so the squared distance is
    // 1 + 4 + 0 = 5.
    EXPECT_EQ(boxDistanceSquared(box, {-1, 4, 3}), 5.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // The second vector is the inverse of the ray's direction; 1e30 stands for an axis the ray
    // hardly moves along. Starting inside gives 0, not the negative distance back to the face.
    // From x = -2 the entry is (0 + 2) * 1 = 2, which a limit of 1.5 turns into a miss, as does y
    // = 5, outside the box's 0 to 2.
    EXPECT_EQ(rayBoxEntry(box, {0.5f, 1, 1}, {1, 1e30f, 1e30f}, 10), 0.0f);
    EXPECT_EQ(rayBoxEntry(box, {-2, 1, 1}, {1, 1e30f, 1e30f}, 10), 2.0f);
    EXPECT_EQ(rayBoxEntry(box, {-2, 1, 1}, {1, 1e30f, 1e30f}, 1.5f), inf);
    EXPECT_EQ(rayBoxEntry(box, {-2, 5, 1}, {1, 1e30f, 1e30f}, 10), inf);

    Box3f grown;
    // NaN is skipped per coordinate, not per point: y and z still take 1 from this point, while x
    // waits for the 2 of the next.
    grown.extend(Vec3f{std::numeric_limits<float>::quiet_NaN(), 1, 1});
    grown.extend(Vec3f{2, 2, 2});
    EXPECT_EQ(grown.min, (Vec3f{2, 1, 1}));
    EXPECT_EQ(grown.max, (Vec3f{2, 2, 2}));
}

} // namespace
} // namespace velloran
