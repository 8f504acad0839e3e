/*
 * Checks how a drawn stroke becomes a named part: the stroke is resampled, its samples are
 * projected onto the scalp and the result is appended to a PartSet under a free name. The tests
 * cover naming, sample count, spacing and failures, which throw and must leave the set as it was.
 * The last test calls partFromPoints directly, which projects given points without resampling.
 */
#include "guides/partFromStroke.h"

#include "mesh/ScalpMesh.h"

#include "mesh/tests/cageFixtures.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;
using testkit::quadGrid;

// The unit square in squares of 0.1, flat at z = 0. It is static, so it is built once and the
// pointers to it in the failure table stay valid.
const ScalpMesh& coarseUnitGrid() {
    static const ScalpMesh scalp = quadGrid(10, 10, false, 0.1f);
    return scalp;
}

// count points along a straight stroke across the scalp, 0.2 above it.
std::vector<Vec3f> stroke(std::size_t count) {
    std::vector<Vec3f> points;
    for (std::size_t i = 0; i < count; ++i) {
        // Needs a count of at least 2: for 1 this would divide 0 by 0.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        points.push_back({0.1f + 0.8f * t, 0.3f + 0.4f * t, 0.2f});
    }
    return points;
}

TEST(PartFromStroke, NamesAreTheBaseOrItsFirstFreeNumber) {
    PartSet set;
    set.parts.push_back({"part", {}});
    set.parts.push_back({"part1", {}});
    set.parts.push_back({"crown", {}});
    // An empty name stands for "part"; since "part" and "part1" are taken, the result is "part2".
    // The returned name is also the one stored.
    EXPECT_EQ(partFromStroke(set, "", stroke(5), coarseUnitGrid(), 64), "part2");
    EXPECT_EQ(partFromStroke(set, "crown", stroke(5), coarseUnitGrid(), 64), "crown1");
    EXPECT_EQ(partFromStroke(set, "side", stroke(5), coarseUnitGrid(), 64), "side");
    // Each call appended one part after the three already there, so the new ones are at 3 to 5.
    ASSERT_EQ(set.parts.size(), 6u);
    EXPECT_EQ(set.parts[3].name, "part2");
    EXPECT_EQ(set.parts[5].name, "side");
}

TEST(PartFromStroke, SamplesAreClampedToTheStrokesPoints) {
    struct Case {
        std::size_t strokePoints, samples, stored;
    };
    // The sample count is held between 2 and the number of stroke points: 64 of 500 stays 64, 64
    // of 10 becomes 10, and 0 or 1 becomes 2.
    const std::vector<Case> cases = {
        {500, 64, 64}, {10, 64, 10}, {10, 0, 2}, {10, 1, 2}, {2, 64, 2}};
    for (const Case& c : cases) {
        PartSet set;
        partFromStroke(set, "p", stroke(c.strokePoints), coarseUnitGrid(), c.samples);
        ASSERT_EQ(set.parts.size(), 1u);
        EXPECT_EQ(set.parts[0].points.size(), c.stored) << c.strokePoints << ", " << c.samples;
    }
}

TEST(PartFromStroke, PointsLieEvenlyOnTheScalpBelowTheStroke) {
    PartSet set;
    partFromStroke(set, "p", stroke(500), coarseUnitGrid(), 5);
    const std::vector<StrandRoot>& points = set.parts[0].points;
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Vec3f p = coarseUnitGrid().positionAt(points[k]);
        // Five samples split the stroke into four equal steps, so k = 1 is expected at (0.3, 0.4).
        const float t = static_cast<float>(k) / 4;
        EXPECT_NEAR(p.x, 0.1f + 0.8f * t, 1e-5f) << k;
        EXPECT_NEAR(p.y, 0.3f + 0.4f * t, 1e-5f) << k;
        EXPECT_EQ(p.z, 0.0f) << k;
    }
}

TEST(PartFromStroke, FailuresLeaveTheSetUnchanged) {
    PartSet set;
    set.parts.push_back({"part", {{0, 0, 0}, {1, 0, 0}}});
    // A full copy, compared after all the failures to show that none of them added or altered a
    // part.
    const PartSet before = set;
    // Two points, but a length of zero, so this is refused like a single point or none.
    const std::vector<Vec3f> samePoint = {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    const std::vector<std::pair<std::vector<Vec3f>, const ScalpMesh*>> strokes = {
        {samePoint, &coarseUnitGrid()},
        {{{0.5f, 0.5f, 0}}, &coarseUnitGrid()},
        {{}, &coarseUnitGrid()}};
    for (const auto& [points, scalp] : strokes)
        EXPECT_EQ(invalidArgumentMessage([&] { partFromStroke(set, "", points, *scalp, 64); }),
                  "a part needs a longer stroke")
            << points.size();
    // The stroke is long enough here, but a mesh without triangles offers no point to project to,
    // hence the other message.
    const ScalpMesh empty;
    EXPECT_EQ(invalidArgumentMessage([&] { partFromStroke(set, "", stroke(5), empty, 64); }),
              "a part needs at least two points on the scalp");
    EXPECT_EQ(set, before);
}

TEST(PartFromStroke, PartFromPointsKeepsThePointsFound) {
    // The points lie 1 above and 2 below the scalp and both are still found.
    const PartSet::Part part =
        partFromPoints("a", {{0.15f, 0.15f, 1}, {0.95f, 0.55f, -2}}, coarseUnitGrid());
    EXPECT_EQ(part.name, "a");
    ASSERT_EQ(part.points.size(), 2u);
    EXPECT_NEAR(coarseUnitGrid().positionAt(part.points[1]).y, 0.55f, 1e-6f);
    // One point is found, but a part needs two, so this throws too.
    EXPECT_EQ(invalidArgumentMessage([] {
                  partFromPoints("a", {{0, 0, 0}}, coarseUnitGrid());
              }),
              "a part needs at least two points on the scalp");
}

} // namespace
} // namespace velloran
