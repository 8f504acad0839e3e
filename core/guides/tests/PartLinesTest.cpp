/*
 * Checks the part lines drawn on a scalp: which points and parts survive construction, how the
 * nearest line to a point is found and on which side of it the point lies, and the direction
 * leading away from the line. The lines are laid on a flat 10 by 10 grid, where distances and
 * sides can be worked out by hand. A PartSet holds locations on triangles, PartLines turns them
 * into points with a search tree per line, nearest returns a hit, and awayDirection reads that hit
 * together with a surface normal. The closing tests cover allocation and concurrent queries.
 */
#include "guides/PartLines.h"

#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include "allocationCount.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::quadGrid;

// The plane z = 0 over [0, 10]², normal +z.
const ScalpMesh& floorScalp() {
    // Built on first use and shared by all the tests, so it must stay const; tests that need
    // another shape make their own copy through withPoints.
    static const ScalpMesh scalp = quadGrid(10, 10, false);
    return scalp;
}

// The exact location of (x, y) on the floor's grid, so that dyadic coordinates come back
// without rounding.
StrandRoot at(float x, float y) {
    // Takes x and y from 0 to 10. The cap at 9 puts the far edge into the last cell with s = 1,
    // rather than into a cell that does not exist.
    const int i = std::min(static_cast<int>(x), 9);
    const int j = std::min(static_cast<int>(y), 9);
    const float s = x - static_cast<float>(i);
    const float t = y - static_cast<float>(j);
    // Cells run along x first and hold two triangles each, split along the diagonal from (i, j) to
    // (i + 1, j + 1). For (9.5, 8) the cell is 89 with s = 0.5 and t = 0, so the result is face
    // 178 with coordinates 0.5 and 0.
    const int cell = j * 10 + i;
    if (t <= s)
        return {2 * cell, s - t, t}; // triangle (i, j), (i + 1, j), (i + 1, j + 1)
    return {2 * cell + 1, s, t - s}; // triangle (i, j), (i + 1, j + 1), (i, j + 1)
}

PartSet::Part partThrough(const std::string& name, const std::vector<std::array<float, 2>>& xy) {
    PartSet::Part part{name, {}};
    for (const auto& p : xy)
        part.points.push_back(at(p[0], p[1]));
    return part;
}

// One line along +x at y = 5 from x = 2 to 8.
PartLines straightLine() {
    PartSet set;
    set.parts.push_back(partThrough("mid", {{2, 5}, {4, 5}, {6, 5}, {8, 5}}));
    return PartLines(set, floorScalp());
}

TEST(PartLines, ConstructionSkipsPointsOffTheScalpAndShortParts) {
    PartSet set;
    // One point makes no line, so this part is dropped along with its name.
    set.parts.push_back({"single", {at(1, 1)}});
    set.parts.push_back(partThrough("bridged", {{1, 2}, {3, 2}, {5, 2}}));
    // The grid has 200 triangles, so this face is out of range. The point is left out and the line
    // runs straight from x = 1 to x = 5.
    set.parts[1].points[1].face = 10000;
    // Both -1 and 200 lie just outside the valid faces 0 to 199, which leaves one point, too few
    // for a line.
    set.parts.push_back({"off", {{-1, 0, 0}, {200, 0, 0}, at(4, 4)}});
    set.parts.push_back(partThrough("last", {{1, 8}, {9.5f, 8}}));
    const PartLines lines(set, floorScalp());
    EXPECT_EQ(lines.names, (std::vector<std::string>{"bridged", "last"}));
    ASSERT_EQ(lines.restPoints[0].size(), 2u);
    EXPECT_NEAR(lines.restPoints[0][1].x, 5.0f, 1e-5f);
    EXPECT_EQ(lines.points, lines.restPoints); // no rest pose: the current points
    EXPECT_EQ(lines.restNormals[1], (std::vector<Vec3f>{{0, 0, 1}, {0, 0, 1}}));
    // This is the largest coordinate on the kept lines. The width of their box would be 8.5.
    EXPECT_FLOAT_EQ(lines.extent, 9.5f);
    // The keys are taken from the whole part set, including the parts that gave no line.
    const uint64_t parts = partSetHash(set);
    EXPECT_EQ(lines.contentKey, hashCombine(parts, floorScalp().surfaceKey()));
    // The extra constant sets restKey apart from contentKey even where the two scalp keys agree.
    EXPECT_EQ(lines.restKey,
              hashCombine(hashCombine(parts, uint64_t{0x51DE}), floorScalp().restPoseKey()));
}

TEST(PartLines, RestPointsAndFlatRestNormalsComeFromTheRestPose) {
    ScalpMesh lifted = floorScalp().withPoints([] {
        std::vector<Vec3f> points = floorScalp().points();
        for (Vec3f& p : points)
            p.z += 1 + 0.1f * p.x * p.x; // bent: its vertex normals are not +z
        return points;
    }());
    // The current shape is now bent and raised while the rest pose is the flat floor, so a value
    // taken from the wrong pose shows up.
    lifted.setRestPoints(floorScalp().points());
    PartSet set;
    set.parts.push_back(partThrough("a", {{2, 5}, {6, 5}}));
    const PartLines lines(set, lifted);
    ASSERT_EQ(lines.names.size(), 1u);
    EXPECT_FLOAT_EQ(lines.restPoints[0][0].z, 0.0f);
    // At x = 2 the current height is 1 + 0.1 * 4 = 1.4.
    EXPECT_GT(lines.points[0][0].z, 1.0f);
    EXPECT_EQ(lines.restNormals[0][1], (Vec3f{0, 0, 1}));
    EXPECT_EQ(restFaceNormal(lifted, at(6, 5)), (Vec3f{0, 0, 1}));
    // The same bent shape without a rest pose falls back to its current triangle, which is tilted.
    EXPECT_NE(restFaceNormal(floorScalp().withPoints(lifted.points()), at(6, 5)), (Vec3f{0, 0, 1}));
}

TEST(PartLines, NoLinesGiveTheDefaultHit) {
    const PartLines none(PartSet{}, floorScalp());
    const PartHit hit = none.nearest({1, 1, 0}, "");
    EXPECT_EQ(hit.side, 0);
    EXPECT_EQ(hit.line, -1);
    EXPECT_EQ(hit.segment, 0u);
    // The distance of a miss is 0, which looks like a point on a line, so callers have to test
    // line for -1 first.
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(none.awayDirection(hit, {0, 0, 1}), Vec3f{});
    EXPECT_EQ(PartLines().nearest({0, 0, 0}, "").line, -1);
}

TEST(PartLines, NearestGivesSideDistanceAndSegment) {
    const PartLines lines = straightLine();
    struct Case {
        const char* what;
        Vec3f p;
        int32_t side;
        uint64_t segment;
        float distance;
    };
    // Looking along the line, left is -1 and right is 1. Past an end the side is 0 while the
    // distance is still measured, and a point exactly level with the end counts as past it.
    // Directly over the line the side is 0 too, with the height as the distance.
    const std::vector<Case> cases = {
        {"above the line", {5, 6, 0}, -1, 1, 1},
        {"below the line", {3, 3, 0}, 1, 0, 2},
        {"on the line", {5, 5, 0}, 0, 1, 0},
        {"beyond the last end", {9, 5, 0}, 0, 2, 1},
        {"level with the last end, off the line", {8, 7, 0}, 0, 2, 2},
        {"before the first end", {0, 5, 0}, 0, 0, 2},
        {"over the line", {7, 5, 3}, 0, 2, 3},
    };
    for (const Case& c : cases) {
        const PartHit hit = lines.nearest(c.p, "");
        EXPECT_EQ(hit.line, 0) << c.what;
        EXPECT_EQ(hit.side, c.side) << c.what;
        EXPECT_EQ(hit.segment, c.segment) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f) << c.what;
    }
}

TEST(PartLines, TiesGoToTheLowerLineThenTheLowerSegment) {
    PartSet set;
    set.parts.push_back(partThrough("low", {{1, 3}, {9, 3}}));
    set.parts.push_back(partThrough("high", {{1, 7}, {9, 7}}));
    // Both lines are exactly 2 away. Swapping the parts below shows that the index decides and not
    // the position.
    EXPECT_EQ(PartLines(set, floorScalp()).nearest({5, 5, 0}, "").line, 0);
    std::swap(set.parts[0], set.parts[1]);
    EXPECT_EQ(PartLines(set, floorScalp()).nearest({5, 5, 0}, "").line, 0);

    // A corner at point 3 of seven: the right child's box is nearer, so segment 3 is met
    // first; segment 2 is exactly as near and wins the tie.
    PartSet corner;
    corner.parts.push_back(
        partThrough("c", {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {3, 6}, {3.75f, 7}, {3.75f, 8}}));
    const PartLines cornerLines(corner, floorScalp());
    // Makes sure that the line was split, since a single leaf would not test the order of the
    // visits.
    ASSERT_EQ(cornerLines.bvh[0].size(), 3u);
    // The corner (3, 5) is the nearest point of segments 2 and 3 alike. The right box is about
    // 1.03 away and the left one exactly as far as the corner, so the search may skip a box only
    // if it is farther than the best hit, not when it is equal.
    const PartHit hit = cornerLines.nearest({4, 4, 0}, "");
    EXPECT_EQ(hit.segment, 2u);
    EXPECT_FLOAT_EQ(hit.distance, std::sqrt(2.0f));
}

TEST(PartLines, NameFilterPicksLines) {
    PartSet set;
    set.parts.push_back(partThrough("a", {{1, 5}, {9, 5}}));
    set.parts.push_back(partThrough("b", {{1, 9}, {9, 9}}));
    set.parts.push_back(partThrough("b", {{1, 1}, {9, 1}}));
    const PartLines lines(set, floorScalp());
    EXPECT_EQ(lines.nearest({5, 4, 0}, "").line, 0);
    // The lines named b are 5 and 3 away, and line a, at 1, is filtered out.
    EXPECT_EQ(lines.nearest({5, 4, 0}, "b").line, 2); // both lines named b take part
    EXPECT_EQ(lines.nearest({5, 6, 0}, "b").line, 1);
    // Names are matched by case, and a filter that matches nothing gives the same miss as an empty
    // set.
    EXPECT_EQ(lines.nearest({5, 4, 0}, "B").line, -1);
}

TEST(PartLines, TreesSplitAtTheMiddlePoint) {
    std::vector<Vec3f> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
    std::vector<PartBvhNode> nodes;
    // The range is given in points, both ends included. Five segments are split at point (0 + 5) /
    // 2 = 2, which belongs to both children so that no segment is lost between them.
    EXPECT_EQ(buildLineBvh(nodes, six, 0, 5), 0u);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].left, 1u);
    EXPECT_EQ(nodes[0].right, 2u);
    EXPECT_EQ(nodes[1].first, 0u);
    EXPECT_EQ(nodes[1].last, 2u);
    EXPECT_EQ(nodes[2].first, 2u);
    EXPECT_EQ(nodes[2].last, 5u);
    // Left 0 marks a leaf; node 0 is the root and can never be a child.
    EXPECT_EQ(nodes[2].left, 0u);
    EXPECT_EQ(nodes[0].lo, (Vec3f{0, 0, 0}));
    EXPECT_EQ(nodes[0].hi, (Vec3f{5, 1, 0}));
    EXPECT_EQ(nodes[1].hi, (Vec3f{2, 1, 0}));

    std::vector<PartBvhNode> leaf;
    // Four segments still fit into one leaf, while the five above did not.
    buildLineBvh(leaf, six, 0, 4);
    EXPECT_EQ(leaf.size(), 1u);
}

TEST(PartLines, ReversingALineFlipsSidesButNotTheAwayDirection) {
    PartSet forward;
    forward.parts.push_back(partThrough("w", {{1, 2}, {3, 4}, {5, 4}, {7, 6}, {9, 5}}));
    PartSet backward = forward;
    std::reverse(backward.parts[0].points.begin(), backward.parts[0].points.end());
    const PartLines a(forward, floorScalp());
    const PartLines b(backward, floorScalp());
    const Vec3f up{0, 0, 1};
    int sided = 0;
    for (float x = 1.5f; x < 9; x += 0.5f)
        for (float y = 0.5f; y < 9; y += 0.75f) {
            const Vec3f p{x, y, 0};
            const PartHit ha = a.nearest(p, "");
            const PartHit hb = b.nearest(p, "");
            // Away from the ends and corners, where two segments tie.
            const Vec3f& r0 = a.restPoints[0][ha.segment];
            const Vec3f d = a.restPoints[0][ha.segment + 1] - r0;
            // The position of the query along the segment, from 0 at its start to 1 at its end.
            const float t = dot(p - r0, d) / dot(d, d);
            if (!(t > 0.0f && t < 1.0f))
                continue;
            EXPECT_EQ(ha.side, -hb.side) << x << ", " << y;
            // Reversing the line flips both its direction and the side, and the two cancel in the
            // away direction.
            const Vec3f away = a.awayDirection(ha, up);
            const Vec3f awayB = b.awayDirection(hb, up);
            EXPECT_NEAR(away.x, awayB.x, 1e-6f) << x << ", " << y;
            EXPECT_NEAR(away.y, awayB.y, 1e-6f) << x << ", " << y;
            if (ha.side == 0)
                continue;
            ++sided;
            // It points from the line towards the query.
            EXPECT_GT(dot(away, p - (r0 + t * d)), 0.0f) << x << ", " << y;
            EXPECT_NEAR(length(away), 1.0f, 1e-6f);
        }
    // Of the 180 queries more than 50 must reach the checks, so that the skips above cannot empty
    // the test.
    EXPECT_GT(sided, 50);
}

TEST(PartLines, AwayDirectionNeedsASide) {
    const PartLines lines = straightLine();
    const PartHit onLine = lines.nearest({5, 5, 0}, "");
    EXPECT_EQ(lines.awayDirection(onLine, {0, 0, 1}), Vec3f{});
    const PartHit below = lines.nearest({5, 4, 0}, "");
    // The line runs along +x with the normal up and the query on its right, so away is -y.
    EXPECT_EQ(lines.awayDirection(below, {0, 0, 1}), (Vec3f{0, -1, 0}));
    EXPECT_EQ(lines.awayDirection(below, {1, 0, 0}), Vec3f{}); // a normal along the line
    PartHit forged = below;
    // A segment past the end of the line must give the zero vector instead of reading beyond the
    // points.
    forged.segment = 99;
    EXPECT_EQ(lines.awayDirection(forged, {0, 0, 1}), Vec3f{});
}

TEST(PartLines, NearestDoesNotAllocate) {
    const PartLines lines = straightLine();
    PartHit hit;
    // Both filters are made before the counting starts. Choosing between two const strings yields
    // a reference, so the loop adds no string of its own.
    const std::string name = "mid";
    const std::string all;
    const uint64_t allocations = testkit::allocationsDuring([&] {
        for (int i = 0; i < 100; ++i)
            hit = lines.nearest({0.1f * static_cast<float>(i), 4.5f, 0}, i % 2 ? name : all);
        // Counts awayDirection as well, and uses its result so that the call cannot be dropped.
        hit.side += lines.awayDirection(hit, {0, 0, 1}).y > 0 ? 1 : 0;
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(hit.line, 0);
}

TEST(ConcurrentPartLines, EightThreadsGetTheHitsOfOne) {
    PartSet set;
    for (int k = 0; k < 6; ++k)
        set.parts.push_back(partThrough(
            "p" + std::to_string(k % 3),
            {{0.5f, 1 + 1.5f * k}, {3, 1.5f + 1.5f * k}, {6, 1 + 1.5f * k}, {9.5f, 2 + 1.5f * k}}));
    const PartLines lines(set, floorScalp());
    std::vector<Vec3f> queries;
    for (int i = 0; i < 4000; ++i)
        queries.push_back({0.0025f * static_cast<float>(i), 10 * std::fmod(0.618f * i, 1.0f),
                           0.01f * static_cast<float>(i % 7)});
    const auto hitsOf = [&](std::size_t i) {
        return lines.nearest(queries[i], i % 5 == 0 ? "p1" : "");
    };
    std::vector<PartHit> serial;
    for (std::size_t i = 0; i < queries.size(); ++i)
        serial.push_back(hitsOf(i));

    // Sized in advance, because the threads write into it and it must not grow meanwhile.
    std::vector<PartHit> parallel(queries.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 8, t + 16 and so on. No two threads write the same element,
            // and the lines and queries are only read, so no lock is needed.
            for (std::size_t i = t; i < queries.size(); i += 8)
                parallel[i] = hitsOf(i);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < queries.size(); ++i) {
        EXPECT_EQ(parallel[i].line, serial[i].line) << i;
        EXPECT_EQ(parallel[i].segment, serial[i].segment) << i;
        EXPECT_EQ(parallel[i].side, serial[i].side) << i;
        // Compared exactly: the same query does the same arithmetic on whichever thread it runs.
        EXPECT_EQ(parallel[i].distance, serial[i].distance) << i;
    }
}

} // namespace
} // namespace velloran
