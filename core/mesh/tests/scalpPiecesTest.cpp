/*
 * Joins a main scalp and named extra scalps into one mesh and cuts that mesh back into its pieces.
 * joinScalps appends points and triangles in order and records a range for each piece;
 * buildScalpPieces cuts by those ranges, and scalpPieces does the same through a cache.
 * withPieceSubdivision stores levels by piece name, and it has to run before subdivideScalp, which
 * refines each piece to its own level. Many checks compare pointers and not contents: an unchanged
 * input comes back as the same object, and so does a cached piece.
 */
#include "mesh/scalpPieces.h"

#include "mesh/ScalpMesh.h"
#include "mesh/subdivideScalp.h"
#include "mesh/tests/cageFixtures.h"

#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

using testkit::quadGrid;

// Takes the mesh by value: a temporary is moved into the shared object, while a named mesh is
// copied and stays usable for later comparisons.
std::shared_ptr<const ScalpMesh> shared(ScalpMesh mesh) {
    return std::make_shared<const ScalpMesh>(std::move(mesh));
}

// 100 points on a line of fans and 150 triangles over them.
std::shared_ptr<const ScalpMesh> mainScalp() {
    std::vector<Vec3f> points;
    for (int i = 0; i < 100; ++i)
        points.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
    std::vector<ScalpMesh::Triangle> triangles;
    // The highest index is 97 + 2 = 99, the last point. From t = 98 on the triangles repeat the
    // first ones, which gives 150 triangles on only 100 points.
    for (int t = 0; t < 150; ++t)
        triangles.push_back({t % 98, t % 98 + 1, t % 98 + 2});
    return shared(ScalpMesh(std::move(points), std::move(triangles)));
}

TEST(ScalpPieces, JoinsUsableExtraScalpsInOrder) {
    const auto main = mainScalp();
    const auto arm = shared(quadGrid(1, 1));
    const auto leg = shared(quadGrid(2, 1));
    // The names "2d" and "a-b" are not usable, and the second "arm" loses to the first, so only
    // arm and leg are added. Arm brings 2 triangles and 4 points, which puts leg at triangle 150 +
    // 2 = 152 and point 100 + 4 = 104.
    const auto joined =
        joinScalps(main, {{"arm", arm}, {"2d", arm}, {"arm", leg}, {"leg", leg}, {"a-b", leg}});
    ASSERT_NE(joined, main);
    const std::vector<ScalpPiece>& pieces = joined->pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].name, "scalp");
    EXPECT_EQ(pieces[0].triangleCount, 150);
    EXPECT_EQ(pieces[0].pointCount, 100);
    EXPECT_EQ(pieces[1].name, "arm");
    EXPECT_EQ(pieces[1].firstTriangle, 150);
    EXPECT_EQ(pieces[1].firstPoint, 100);
    EXPECT_EQ(pieces[1].pointCount, 4);
    EXPECT_EQ(pieces[2].name, "leg");
    EXPECT_EQ(pieces[2].firstTriangle, 152);
    EXPECT_EQ(pieces[2].firstPoint, 104);
    for (const ScalpPiece& p : pieces)
        EXPECT_EQ(p.levelOverride, -1);
    // Arm's first triangle is {0, 1, 3} in its own numbering, moved up by the 100 points before
    // it.
    EXPECT_EQ(joined->triangles()[150], (ScalpMesh::Triangle{100, 101, 103}));
    EXPECT_EQ(joined->triangles()[0], main->triangles()[0]);
    EXPECT_EQ(joined->points().size(), 110u);

    const std::shared_ptr<const ScalpMesh> nothing;
    EXPECT_EQ(joinScalps(main, {}), main);
    // No entry here can be joined: a null mesh, the main scalp's own name and two unusable names.
    // The result is the main scalp itself, not a copy.
    EXPECT_EQ(joinScalps(main, {{"arm", nothing}, {"scalp", arm}, {"2d", arm}, {"a-b", arm}}),
              main);
    EXPECT_EQ(joinScalps(nothing, {{"arm", arm}}), nothing);
}

TEST(ScalpPieces, JoiningFillsInAttributesOthersLack) {
    ScalpMesh first = quadGrid(1, 1, false);
    first.setSubdivision(0, "");
    ScalpMesh second = quadGrid(1, 1);
    second.setCornerUvs(std::vector<ScalpMesh::Uv>(6, {0.5f, 0.25f}));
    second.setColorSet("tint", std::vector<ScalpMesh::Color>(6, {1, 0.5f, 0.25f, 0.5f}));
    second.setSubdivision(2, "its own");
    ScalpMesh third = quadGrid(1, 1, false);
    third.setRestPoints(std::vector<Vec3f>(4, {0, 0, 7}));
    third.setSubdivision(1, "");
    // Each scalp has 2 triangles, so 6 corners: corners 0 to 5 belong to the first, 6 to 11 to the
    // second and 12 to 17 to the third. Where a scalp lacks an attribute that another has, its
    // corners get uv (0, 0) and opaque black.
    const auto joined = joinScalps(shared(first), {{"b", shared(second)}, {"c", shared(third)}});

    ASSERT_EQ(joined->cornerUvs().size(), 18u);
    EXPECT_EQ(joined->cornerUvs()[0], (ScalpMesh::Uv{0, 0}));
    EXPECT_EQ(joined->cornerUvs()[6], (ScalpMesh::Uv{0.5f, 0.25f}));
    const std::vector<ScalpMesh::Color>& tint = *joined->colorSet("tint");
    EXPECT_EQ(tint[0], (ScalpMesh::Color{0, 0, 0, 1}));
    EXPECT_EQ(tint[6], (ScalpMesh::Color{1, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(tint[12], (ScalpMesh::Color{0, 0, 0, 1}));
    // Triangles per polygon. The two grids made without polygons count each triangle as one, and
    // the middle one keeps its quad of 2.
    EXPECT_EQ(joined->polygons(), (std::vector<int32_t>{1, 1, 2, 1, 1}));
    // A scalp without rest points uses its own points as rest points. Point 8 is the first of the
    // third scalp, after 4 + 4 points.
    EXPECT_EQ(joined->restPoints()[0], joined->points()[0]);
    EXPECT_EQ(joined->restPoints()[8], (Vec3f{0, 0, 7}));
    // The joined mesh takes the highest of the levels 0, 2 and 1, while each piece remembers its
    // own level and source.
    EXPECT_EQ(joined->subdivisionLevels(), 2);
    EXPECT_EQ(joined->subdivisionSource(), "the most of the groom's scalps");
    EXPECT_EQ(joined->pieces()[1].subdivisionLevels, 2);
    EXPECT_EQ(joined->pieces()[1].subdivisionSource, "its own");

    // An attribute that none of the scalps has stays empty and is not filled with defaults.
    const auto flat = joinScalps(shared(quadGrid(1, 1)), {{"b", shared(quadGrid(1, 1))}});
    EXPECT_EQ(flat->subdivisionLevels(), 0);
    EXPECT_EQ(flat->subdivisionSource(), "");
    EXPECT_TRUE(flat->cornerUvs().empty());
    EXPECT_TRUE(flat->restPoints().empty());
}

TEST(ScalpPieces, NamesKeysAndLocations) {
    EXPECT_EQ(scalpPieceKey("arm"), "scalp:arm");
    EXPECT_FALSE(isExtraScalpName("scalp"));
    EXPECT_FALSE(isExtraScalpName("2d"));
    EXPECT_TRUE(isExtraScalpName("scalp2"));

    const auto joined = joinScalps(mainScalp(), {{"arm", shared(quadGrid(3, 1))}});
    const ScalpPieceMap pieces = buildScalpPieces(joined);
    const ScalpMesh& arm = *pieces.at("arm");
    EXPECT_TRUE(arm.isPiece());
    EXPECT_EQ(arm.pieceFirstTriangle(), 150);
    EXPECT_EQ(arm.whole(), joined);
    // Arm owns triangles 150 to 155, so face 155 becomes 155 - 150 = 5. Faces outside that range,
    // 10 and 156, become -1 and keep their barycentric values. A mesh that is not a piece leaves
    // the face as it is.
    EXPECT_EQ(toPieceLocation(arm, {155, 0.25f, 0.5f}), (StrandRoot{5, 0.25f, 0.5f}));
    EXPECT_EQ(toPieceLocation(arm, {10, 0.25f, 0.5f}), (StrandRoot{-1, 0.25f, 0.5f}));
    EXPECT_EQ(toPieceLocation(arm, {156, 0, 0}).face, -1);
    EXPECT_EQ(toPieceLocation(*joined, {10, 0, 0}).face, 10);

    EXPECT_EQ(wholeScalpOf(pieces.at("arm")), joined);
    EXPECT_EQ(wholeScalpOf(pieces.at("arm").get()), joined.get());
    EXPECT_EQ(wholeScalpOf(joined), joined);
    EXPECT_EQ(wholeScalpOf(static_cast<const ScalpMesh*>(nullptr)), nullptr);
}

TEST(ScalpPieces, CutsTheJoinedScalpBack) {
    ScalpMesh arm = quadGrid(2, 1);
    arm.setColorSet("c", std::vector<ScalpMesh::Color>(12, {0.5f, 0.5f, 0.5f, 1}));
    const auto main = mainScalp();
    const auto joined = joinScalps(main, {{"arm", shared(arm)}});
    const ScalpPieceMap pieces = buildScalpPieces(joined);
    ASSERT_EQ(pieces.size(), 2u);
    const ScalpMesh& cut = *pieces.at("arm");
    // Cutting undoes the shift made by joining, so the triangles again count from the piece's own
    // first point.
    EXPECT_EQ(cut.points(), arm.points());
    EXPECT_EQ(cut.triangles(), arm.triangles());
    EXPECT_EQ(cut.polygons(), arm.polygons());
    EXPECT_EQ(*cut.colorSet("c"), *arm.colorSet("c"));
    EXPECT_EQ(pieces.at("scalp")->triangles(), main->triangles());
    // A scalp that was never joined has no pieces, not one piece covering it all.
    EXPECT_TRUE(scalpPieces(main).empty());
    EXPECT_TRUE(scalpPieces(nullptr).empty());
}

TEST(ScalpPieces, CachedPiecesAreSharedUntilEvicted) {
    std::vector<std::shared_ptr<const ScalpMesh>> scalps;
    for (int i = 1; i <= 4; ++i)
        scalps.push_back(joinScalps(shared(quadGrid(i, 1)), {{"arm", shared(quadGrid(1, 1))}}));
    const ScalpPieceMap first = scalpPieces(scalps[0]);
    const ScalpPieceMap again = scalpPieces(scalps[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(again.at("arm"), first.at("arm"));
    EXPECT_EQ(again.at("scalp"), first.at("scalp"));
    // Three other scalps are enough to push the first out. The map held in first keeps the old
    // pieces alive, so a new piece cannot reuse an old address and the pointers must differ.
    for (int i = 1; i < 4; ++i)
        scalpPieces(scalps[i]);
    EXPECT_NE(scalpPieces(scalps[0]).at("arm"), first.at("arm"));
}

TEST(ScalpPieces, RefinedJoinedScalpsAreCutIntoRefinedPieces) {
    const auto main = shared(quadGrid(2, 2));
    const auto joined =
        joinScalps(main, {{"arm", shared(quadGrid(1, 1))}, {"leg", shared(quadGrid(2, 1))}});
    // The last argument is the level for pieces without an entry, here leg. Scalp has 8 triangles
    // and each level makes 4 of 1, so 8 * 16 = 128 come first. Arm stays at its 2 from 128 on, and
    // leg starts at 130 with 4 * 16.
    const auto perPiece = withPieceSubdivision(joined, {{"scalp", 2}, {"arm", 0}}, 2);
    const auto refined = subdivideScalp(perPiece, 2);
    const ScalpPieceMap pieces = scalpPieces(refined);
    ASSERT_EQ(pieces.size(), 3u);
    const ScalpMesh& scalp = *pieces.at("scalp");
    EXPECT_EQ(scalp.refinedLevel(), 2);
    EXPECT_EQ(scalp.triangles().size(), 8u * 16u);
    EXPECT_EQ(scalp.cage()->triangles(), main->triangles());
    EXPECT_EQ(scalp.pieceFirstTriangle(), 0);
    const ScalpMesh& arm = *pieces.at("arm");
    EXPECT_EQ(arm.refinedLevel(), 0);
    EXPECT_EQ(arm.triangles().size(), 2u);
    EXPECT_EQ(arm.pieceFirstTriangle(), 128);
    const ScalpMesh& leg = *pieces.at("leg");
    EXPECT_EQ(leg.refinedLevel(), 2);
    EXPECT_EQ(leg.pieceFirstTriangle(), 130);
    EXPECT_EQ(leg.triangles().size(), 4u * 16u);
    // Leg is a 2 by 1 grid, refined to 8 by 4 quads with 9 * 5 = 45 points, and these are the last
    // points of the joined mesh.
    EXPECT_EQ(leg.points(),
              std::vector<Vec3f>(refined->points().end() - 45, refined->points().end()));

    // A refinement with fewer triangles than its pieces need cuts nothing.
    ScalpMesh short_(std::vector<Vec3f>(refined->points()),
                     std::vector<ScalpMesh::Triangle>(refined->triangles().begin(),
                                                      refined->triangles().end() - 1));
    short_.setRefinement(2, refined->planFaceCount(), "");
    short_.setCage(perPiece);
    EXPECT_TRUE(buildScalpPieces(shared(short_)).empty());
}

TEST(ScalpPieces, PieceSubdivisionOverridesByName) {
    const auto joined = joinScalps(
        shared(quadGrid(1, 1)), {{"arm", shared(quadGrid(1, 1))}, {"leg", shared(quadGrid(1, 1))}});
    // An override is stored only where it differs from the common level 2: scalp asks for 2 and
    // stays at -1. Arm's 0 is a real override, and leg's 7 is cut to 3.
    const auto set = withPieceSubdivision(joined, {{"scalp", 2}, {"arm", 0}, {"leg", 7}}, 2);
    ASSERT_NE(set, joined);
    EXPECT_EQ(set->pieces()[0].levelOverride, -1);
    EXPECT_EQ(set->pieces()[1].levelOverride, 0);
    EXPECT_EQ(set->pieces()[2].levelOverride, 3);
    EXPECT_NE(set->piecesHash(), joined->piecesHash());
    // Asking again for what is already set returns the same object.
    EXPECT_EQ(withPieceSubdivision(set, {{"scalp", 2}, {"arm", 0}, {"leg", 7}}, 2), set);
    // Leg is no longer in the map, so its earlier override is dropped and not carried over.
    const auto missing = withPieceSubdivision(set, {{"arm", 0}}, 2);
    EXPECT_EQ(missing->pieces()[2].levelOverride, -1);
    EXPECT_EQ(withPieceSubdivision(joined, {}, 0), joined);
    // A scalp without pieces has nothing to override, even under the name "scalp".
    const auto plain = shared(quadGrid(1, 1));
    EXPECT_EQ(withPieceSubdivision(plain, {{"scalp", 1}}, 0), plain);
}

TEST(ScalpPieces, ClearingTheNamedCachesDropsThePieces) {
    const auto joined = joinScalps(shared(quadGrid(2, 2)), {{"arm", shared(quadGrid(1, 1))}});
    // Holding the map keeps the old pieces alive after the clear, so the new address cannot equal
    // the old one by chance.
    const ScalpPieceMap pieces = scalpPieces(joined);
    clearMemoryCaches();
    EXPECT_NE(scalpPieces(joined).at("arm"), pieces.at("arm"));
}

TEST(ConcurrentScalpPieces, ThreadsMissingOneScalp) {
    const auto joined = joinScalps(shared(quadGrid(3, 3)), {{"arm", shared(quadGrid(2, 1))}});
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves.
    std::vector<ScalpPieceMap> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = scalpPieces(joined); });
    for (std::thread& t : threads)
        t.join();
    for (const ScalpPieceMap& pieces : got) {
        ASSERT_EQ(pieces.size(), 2u);
        // Threads that miss at the same moment may each end up with their own pieces, so contents
        // are compared here. Only the later calls, after the joins, must share one object.
        EXPECT_EQ(pieces.at("arm")->triangles(), got[0].at("arm")->triangles());
        EXPECT_EQ(pieces.at("arm")->whole(), joined);
    }
    const ScalpPieceMap later = scalpPieces(joined);
    EXPECT_EQ(scalpPieces(joined).at("arm"), later.at("arm"));
}

} // namespace
} // namespace velloran
