/*
 * Checks which changes to a posed scalp let RestScalpCache::of return the rest scalp it made
 * before. The main test copies one scalp, changes a single property of the copy and passes both
 * through a new cache: a change of pose keeps the pointer, a change of other content must give a
 * new object. Whichever way a case goes, the result is then compared with the changed scalp
 * property by property. A second test covers null and a scalp that has no rest points.
 */
#include "session/RestScalpCache.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

std::vector<Vec3f> squareAt(float z) { return {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}; }

// A square raised to z = 1 with its rest pose at z = 0, one piece and one render level.
ScalpMesh raisedSquare() {
    // Current and rest points differ on purpose: a cache that returned the posed mesh unchanged
    // would show z = 1 where the tests expect z = 0.
    ScalpMesh scalp(squareAt(1.0f), {{0, 1, 2}, {0, 2, 3}});
    scalp.setRestPoints(squareAt(0.0f));
    scalp.setPieces({{"scalp", 0, 2, 0, 4, 1, "render"}});
    // The single entry 2 and the later case's {1, 1} both add up to the two triangles, so that
    // case changes the grouping and leaves the triangles alone.
    scalp.setPolygons({2});
    scalp.setSubdivision(1, "render");
    return scalp;
}

std::vector<std::string> pieceNames(const ScalpMesh& scalp) {
    std::vector<std::string> names;
    for (const ScalpPiece& piece : scalp.pieces())
        names.push_back(piece.name);
    return names;
}

TEST(RestScalpCache, OneRestScalpServesEveryPoseAndAnyOtherContentMakesANewOne) {
    // One cage serves every case. The lambdas that derive another cage from it capture it by
    // reference, so it has to outlive the table.
    auto cage = std::make_shared<const ScalpMesh>(raisedSquare());
    struct Case {
        const char* name;
        std::function<void(ScalpMesh&)> change;
        bool reused;
    };
    const std::vector<Case> cases = {
        {"another pose", [](ScalpMesh& s) { s = s.withPoints(squareAt(3.0f)); }, true},
        {"the same cage in another pose",
         [&](ScalpMesh& s) {
             // The cage is replaced by another object with other points, yet the rest scalp is
             // reused, so a cage's pose must not count as a content change.
             s.setCage(std::make_shared<const ScalpMesh>(cage->withPoints(squareAt(2.0f))));
         },
         true},
        {"other rest points", [](ScalpMesh& s) { s.setRestPoints(squareAt(0.5f)); }, false},
        {"a colour set", [](ScalpMesh& s) { s.setColorSet("c", std::vector<ScalpMesh::Color>(6)); },
         false},
        {"UVs",
         [](ScalpMesh& s) {
             // Six entries are one per triangle corner: 2 triangles times 3 corners.
             s.setCornerUvs(std::vector<ScalpMesh::Uv>(6, {0.5f, 0.5f}));
         },
         false},
        {"a renamed piece",
         [](ScalpMesh& s) {
             s.setPieces({{"head", 0, 2, 0, 4, 1, "render"}});
         },
         false},
        {"another piece source",
         [](ScalpMesh& s) {
             s.setPieces({{"scalp", 0, 2, 0, 4, 1, "viewport"}});
         },
         false},
        {"other polygons",
         [](ScalpMesh& s) {
             s.setPolygons({1, 1});
         },
         false},
        {"another render level", [](ScalpMesh& s) { s.setSubdivision(2, "render"); }, false},
        {"another subdivision source", [](ScalpMesh& s) { s.setSubdivision(1, "viewport"); },
         false},
        {"a refinement record", [](ScalpMesh& s) { s.setRefinement(1, 2, "render"); }, false},
        {"a cage with other pieces",
         [&](ScalpMesh& s) {
             // The shared cage is const and used by the other cases, so its pieces are changed on
             // a copy.
             auto other = std::make_shared<ScalpMesh>(*cage);
             other->setPieces({{"head", 0, 2, 0, 4, 1, "render"}});
             s.setCage(std::move(other));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_shared<ScalpMesh>(raisedSquare());
        first->setCage(cage);
        // Copying first after its cage is set leaves the case's change as the sole difference
        // between the two scalps.
        auto second = std::make_shared<ScalpMesh>(*first);
        c.change(*second);

        RestScalpCache cache;
        const auto rest = cache.of(first);
        ASSERT_NE(rest, nullptr);
        // The scalp is posed at z = 1, so points at z = 0 show that the rest pose became the
        // current one.
        EXPECT_EQ(rest->points(), squareAt(0.0f));
        const auto next = cache.of(second);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next == rest, c.reused);

        // These checks run for reused results too. With "another pose" the second scalp stands at
        // z = 3 but its rest points stay at z = 0, which the reused mesh must match; with "other
        // rest points" the new mesh lies at z = 0.5.
        EXPECT_EQ(next->points(), second->restPoints());
        EXPECT_EQ(next->restPoints(), second->restPoints());
        // Putting the second scalp into its rest pose by hand gives the key that the cached mesh
        // must share.
        EXPECT_EQ(next->contentKey(), second->withPoints(second->restPoints()).contentKey());
        EXPECT_EQ(pieceNames(*next), pieceNames(*second));
        EXPECT_EQ(next->pieces().at(0).subdivisionSource, second->pieces().at(0).subdivisionSource);
        EXPECT_EQ(next->polygons(), second->polygons());
        EXPECT_EQ(next->subdivisionSource(), second->subdivisionSource());
        EXPECT_EQ(next->refinedLevel(), second->refinedLevel());
        EXPECT_EQ(pieceNames(*next->cage()), pieceNames(*second->cage()));
    }
}

TEST(RestScalpCache, AScalpWithoutRestPointsIsItsOwnRestPose) {
    RestScalpCache cache;
    EXPECT_EQ(cache.of(nullptr), nullptr);
    const auto withRest = std::make_shared<const ScalpMesh>(raisedSquare());
    const auto rest = cache.of(withRest);
    const auto plain = std::make_shared<const ScalpMesh>(
        squareAt(1.0f), std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    // With no rest points to move to, the same pointer comes back. The request must not take the
    // place of the kept entry, which the next check confirms.
    EXPECT_EQ(cache.of(plain), plain);
    EXPECT_EQ(cache.of(withRest), rest) << "the rest pose made before is kept";
}

} // namespace
} // namespace velloran
