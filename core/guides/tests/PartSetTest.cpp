/*
 * Checks how a PartSet is hashed and how its points are carried from one mesh to another. The
 * transfer tests use a shifted copy of a grid and compare positions, while the last test goes from
 * a cage to its refined mesh and back. The two routes treat a point that cannot be mapped
 * differently: transfer drops it, and may drop its part too, whereas remapPartSet keeps it with
 * face -1 so that indices still line up.
 */
#include "guides/PartSet.h"

#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/SubdivisionPlan.h"
#include "strands/hash.h"

#include "mesh/tests/cageFixtures.h"
#include "mesh/tests/expectNear.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::invalidArgumentMessage;
using testkit::quadGrid;

// The triangles are reused unchanged, so a location on the given mesh names the same spot on the
// result, shifted by the offset.
ScalpMesh moved(const ScalpMesh& mesh, const Vec3f& offset) {
    std::vector<Vec3f> points;
    for (const Vec3f& p : mesh.points())
        points.push_back(p + offset);
    return ScalpMesh(std::move(points), mesh.triangles());
}

TEST(PartSet, HashFoldsNamesAndLocationsInOrder) {
    EXPECT_EQ(partSetHash(PartSet{}), hashMix(0));
    PartSet set;
    set.parts.push_back({"ab", {{-2, 0.5f, 0.25f}}});
    // The hash starts from the number of parts, then folds in the name character by character and
    // then each point.
    uint64_t expected = hashMix(1);
    expected = hashCombine(hashCombine(expected, uint64_t{'a'}), uint64_t{'b'});
    // The face is widened with its sign before it becomes unsigned, so -2 enters as
    // fffffffffffffffe and not as 00000000fffffffe.
    expected = hashCombine(expected, static_cast<uint64_t>(int64_t{-2}));
    expected = hashCombine(hashCombine(expected, 0.5f), 0.25f);
    EXPECT_EQ(partSetHash(set), expected);

    PartSet negativeZero;
    negativeZero.parts.push_back({"p", {{1, 0.0f, 0.5f}}});
    const uint64_t positive = partSetHash(negativeZero);
    // Only the sign bit changes. The two zeros compare equal, so the hash has to work on bits to
    // tell them apart.
    negativeZero.parts[0].points[0].u = -0.0f;
    EXPECT_NE(partSetHash(negativeZero), positive);

    PartSet renamed = set;
    renamed.parts[0].name = "ba";
    EXPECT_NE(partSetHash(renamed), partSetHash(set));
}

TEST(PartSet, TransferMovesPointsAndDropsWhatDoesNotMap) {
    const ScalpMesh oldScalp = quadGrid(4, 4, false);
    const ScalpMesh newScalp = moved(oldScalp, {10, 0, 0});
    // One past the last triangle index, so no face of the old scalp has it.
    const int32_t missing = static_cast<int32_t>(oldScalp.triangles().size());
    PartSet set;
    // Losing the middle point leaves two, which is enough to keep the part.
    set.parts.push_back({"kept", {{0, 0.25f, 0.25f}, {missing, 0, 0}, {9, 0.5f, 0.25f}}});
    // Only one point maps, and a part left with a single point is dropped whole.
    set.parts.push_back({"one left", {{3, 0.2f, 0.2f}, {-1, 0, 0}}});
    set.parts.push_back({"off the scalp", {{missing, 0, 0}, {missing + 1, 0, 0}}});
    set.parts.push_back({"also kept", {{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}}});

    const BoundsFit fit{{0, 0, 0}, {10, 0, 0}, 1};
    const PartSet result = set.transfer(oldScalp, newScalp, fit);
    ASSERT_EQ(result.parts.size(), 2u);
    EXPECT_EQ(result.parts[0].name, "kept");
    EXPECT_EQ(result.parts[1].name, "also kept");
    ASSERT_EQ(result.parts[0].points.size(), 2u);
    // The source index is 2 and the result index 1, because the missing point between them was
    // removed.
    const StrandRoot& from = set.parts[0].points[2];
    const StrandRoot& to = result.parts[0].points[1];
    expectNear(newScalp.positionAt(to), oldScalp.positionAt(from) + Vec3f{10, 0, 0}, 1e-5f,
               "moved");
    // The transfer form gives the same parts.
    EXPECT_EQ(set.transfer(ScalpTransfer(oldScalp, newScalp, fit)), result);
}

TEST(PartSet, TransferNeedsANewScalpWithFaces) {
    const ScalpMesh oldScalp = quadGrid(2, 2, false);
    const ScalpMesh empty;
    PartSet set;
    set.parts.push_back({"a", {{0, 0, 0}, {1, 0, 0}}});
    const std::string message = "transfer: the new scalp has no faces";
    EXPECT_EQ(invalidArgumentMessage([&] { set.transfer(oldScalp, empty, BoundsFit{}); }), message);
    // Even a set without parts is refused, so the scalp must be checked before the parts are
    // looked at.
    EXPECT_EQ(invalidArgumentMessage([&] { PartSet{}.transfer(oldScalp, empty, BoundsFit{}); }),
              message);
}

TEST(PartSet, CageAndRefinedLocationsMapBothWays) {
    const ScalpMesh cage = quadGrid(3, 2);
    const auto plan = SubdivisionPlan::of(cage, 2);
    PartSet set;
    set.parts.push_back({"a", {{0, 0.2f, 0.3f}, {7, 0.5f, 0.25f}, {-1, 0, 0}}});
    set.parts.push_back({"b", {{11, 0.1f, 0.6f}}});
    const PartSet refined = remapPartSet(set, *plan);
    ASSERT_EQ(refined.parts.size(), 2u);
    EXPECT_EQ(refined.parts[0].name, "a");
    ASSERT_EQ(refined.parts[0].points.size(), 3u);
    EXPECT_EQ(refined.parts[0].points[2].face, -1); // kept, not dropped
    // The loop stops before the third point, which has no face to refine.
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(refined.parts[0].points[k], plan->refinedLocation(set.parts[0].points[k]));
    const PartSet back = cagePartSet(refined, *plan);
    for (std::size_t p = 0; p < set.parts.size(); ++p)
        for (std::size_t k = 0; k < set.parts[p].points.size(); ++k) {
            const StrandRoot& a = set.parts[p].points[k];
            const StrandRoot& b = back.parts[p].points[k];
            // Without a face there is no position to compare, so only the marker is checked.
            if (a.face < 0) {
                EXPECT_EQ(b.face, -1);
                continue;
            }
            // Positions are compared within a tolerance, since the way there and back may round
            // the coordinates.
            expectNear(cage.positionAt(b), cage.positionAt(a), 1e-5f,
                       "part " + std::to_string(p) + " point " + std::to_string(k));
        }
}

} // namespace
} // namespace velloran
