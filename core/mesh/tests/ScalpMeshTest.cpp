/*
 * Exercises ScalpMesh from outside: construction, derived normals and areas, the optional data set
 * on a mesh, the hashes and keys built from it, copies with moved points, and rest pose scaling.
 * Most tests start from the same four-triangle strip, so the expected counts and areas can be
 * worked out by hand. Key tests record a key, change one input, and then undo it to see the
 * recorded value return. Areas and positions are mostly compared exactly, which works because the
 * inputs give results a float can hold without rounding.
 */
#include "mesh/ScalpMesh.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

// Two unit quads side by side in the z = 0 plane: 6 points, 4 triangles.
ScalpMesh makeStrip() {
    // Points 0 to 2 run along y = 0 and points 3 to 5 along y = 1. Triangles 0 and 1 cover the
    // left quad, 2 and 3 the right, and points 1 and 4 belong to both quads. The winding is
    // counter-clockwise seen from +z, which the normal test relies on.
    return ScalpMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                     {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}});
}

// Builds one UV per triangle corner, 12 for the strip. Each u is different, so a lost or reordered
// entry shows, and the offset lets a test make a set that differs from the one already stored.
std::vector<ScalpMesh::Uv> uvsFor(const ScalpMesh& mesh, float offset) {
    std::vector<ScalpMesh::Uv> uvs;
    for (std::size_t i = 0; i < 3 * mesh.triangles().size(); ++i)
        uvs.push_back({offset + static_cast<float>(i), 0.5f});
    return uvs;
}

// Both ranges are a first index and a count, so a piece ends just before first + count. Nothing is
// checked here, which lets the tests build broken pieces too.
ScalpPiece makePiece(std::string name, int64_t firstTriangle, int64_t triangleCount,
                     int64_t firstPoint, int64_t pointCount) {
    ScalpPiece piece;
    piece.name = std::move(name);
    piece.firstTriangle = firstTriangle;
    piece.triangleCount = triangleCount;
    piece.firstPoint = firstPoint;
    piece.pointCount = pointCount;
    return piece;
}

// Everything a failed setter must leave as it was.
struct MeshState {
    // The hashes stand in for data that is not copied below. Colour values, for example, are only
    // seen through contentKey, since colorSets holds just the names.
    uint64_t contentKey, surfaceKey, uvHash, restHash, polygonsHash, piecesHash;
    std::vector<ScalpMesh::Uv> uvs;
    std::vector<Vec3f> rest;
    std::vector<int32_t> polygons;
    std::vector<std::string> colorSets;
    std::size_t pieceCount;

    static MeshState of(const ScalpMesh& m) {
        return {m.contentKey(),   m.surfaceKey(),    m.uvHash(),       m.restHash(),
                m.polygonsHash(), m.piecesHash(),    m.cornerUvs(),    m.restPoints(),
                m.polygons(),     m.colorSetNames(), m.pieces().size()};
    }
    bool operator==(const MeshState&) const = default;
};

TEST(ScalpMesh, ConstructorRejectsIndicesOutsideThePoints) {
    // The strip's indices run from 0 to 5, so these are the nearest bad values on either side.
    for (const int32_t bad : {-1, 6}) {
        // A try block is used because the message is checked as well as the type. If nothing is
        // thrown, ADD_FAILURE records it and the loop goes on to the next value.
        try {
            ScalpMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                      {{0, 1, 4}, {0, bad, 3}});
            ADD_FAILURE() << "index " << bad << " accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "ScalpMesh: triangle index out of range") << bad;
        }
    }
}

TEST(ScalpMesh, DerivesNormalsAndAreas) {
    const ScalpMesh strip = makeStrip();
    EXPECT_EQ(strip.totalArea(), 2.0f);
    for (const float area : strip.triangleAreas())
        EXPECT_EQ(area, 0.5f);
    for (const Vec3f& n : strip.normals())
        EXPECT_EQ(n, (Vec3f{0, 0, 1}));

    // A degenerate triangle, an infinite one and an unused point all give zero.
    const float inf = std::numeric_limits<float>::infinity();
    // Triangle 0 has its three points on the x axis and triangle 1 reaches the infinite point 3.
    // Point 2 is used only by the first, point 3 only by the second, and point 5 by neither, so
    // each of the three normals checked below has one separate cause to be zero.
    const ScalpMesh odd({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {inf, 0, 0}, {0, 1, 0}, {5, 5, 5}},
                        {{0, 1, 2}, {0, 3, 4}});
    EXPECT_EQ(odd.triangleAreas()[0], 0.0f);
    EXPECT_EQ(odd.triangleAreas()[1], 0.0f);
    EXPECT_EQ(odd.totalArea(), 0.0f);
    EXPECT_EQ(odd.normals()[2], Vec3f{});
    EXPECT_EQ(odd.normals()[3], Vec3f{});
    EXPECT_EQ(odd.normals()[5], Vec3f{});
}

TEST(ScalpMesh, MeshWithoutTriangles) {
    ScalpMesh mesh({{0, 0, 0}, {1, 2, 3}}, {});
    EXPECT_EQ(mesh.totalArea(), 0.0f);
    EXPECT_EQ(mesh.restArea(), 0.0);
    EXPECT_EQ(mesh.normals()[1], Vec3f{});
    // With no triangles there are no corners, so one colour is already too many, while an empty
    // list has the right length and creates a real, empty set.
    EXPECT_THROW(mesh.setColorSet("c", {{1, 1, 1, 1}}), std::invalid_argument);
    mesh.setColorSet("c", {});
    EXPECT_TRUE(mesh.hasColorSet("c"));
    // The topology hash is not zero even without triangles, whereas the default-constructed mesh
    // below has zero for its keys and triangle hash.
    EXPECT_NE(mesh.topologyHash(), 0u);

    const ScalpMesh empty;
    EXPECT_EQ(empty.contentKey(), 0u);
    EXPECT_EQ(empty.surfaceKey(), 0u);
    EXPECT_EQ(empty.triangleHash(), 0u);
}

TEST(ScalpMesh, BadSettersThrowTheirMessageAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(ScalpMesh&)> apply;
        const char* message;
    };
    // Most cases break one rule and keep the others, so the message shows which check fired. The
    // comparison is with the 6 points, 4 triangles and 12 corners of the strip.
    const std::vector<Case> cases = {
        {"uvs one short",
         [](ScalpMesh& m) {
             auto uvs = uvsFor(m, 7.0f);
             uvs.pop_back();
             m.setCornerUvs(std::move(uvs));
         },
         "ScalpMesh: expected one UV per triangle corner"},
        {"colours one short",
         [](ScalpMesh& m) {
             m.setColorSet("red", std::vector<ScalpMesh::Color>(11, {1, 0, 0, 1}));
         },
         "ScalpMesh: expected one color per triangle corner"},
        {"rest points one short", [](ScalpMesh& m) { m.setRestPoints(std::vector<Vec3f>(5)); },
         "ScalpMesh: rest points must match the mesh's point count"},
        {"negative polygon",
         [](ScalpMesh& m) {
             // The counts add up to 4, the right total, so only a check on the sign can reject
             // them.
             m.setPolygons({2, -1, 3});
         },
         "ScalpMesh: a polygon with a negative triangle count"},
        {"polygons short",
         [](ScalpMesh& m) {
             m.setPolygons({2, 1});
         },
         "ScalpMesh: the polygons' triangles (3) are not the mesh's (4)"},
        {"second piece late",
         [](ScalpMesh& m) {
             // The left piece ends at triangle 2 but the right one starts at 3, leaving a gap.
             m.setPieces({makePiece("left", 0, 2, 0, 4), makePiece("right", 3, 1, 4, 2)});
         },
         "ScalpMesh: the scalp 'right' does not follow the one before it"},
        {"second piece's points late",
         [](ScalpMesh& m) {
             // Here the triangles join up and the points do not: left ends at point 4 and right
             // starts at 5.
             m.setPieces({makePiece("left", 0, 2, 0, 4), makePiece("right", 2, 2, 5, 1)});
         },
         "ScalpMesh: the scalp 'right' does not follow the one before it"},
        {"last point left out",
         [](ScalpMesh& m) {
             // The pieces follow each other, but their points stop at 4 + 1 = 5 of the 6.
             m.setPieces({makePiece("left", 0, 2, 0, 4), makePiece("right", 2, 2, 4, 1)});
         },
         "ScalpMesh: the scalps' triangles and points are not the mesh's"},
        {"negative count",
         [](ScalpMesh& m) {
             // The sums are right, 5 - 1 = 4 triangles and 4 + 2 = 6 points, and the second piece
             // starts where the first ends. Only the negative count is wrong, and it is reported
             // with the totals message.
             m.setPieces({makePiece("left", 0, 5, 0, 4), makePiece("right", 5, -1, 4, 2)});
         },
         "ScalpMesh: the scalps' triangles and points are not the mesh's"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh mesh with all of this data already set, because a setter that
        // cleared or overwrote its field before checking would go unnoticed on a bare mesh. The
        // values differ from those the cases pass in, so a partial store shows up too.
        ScalpMesh mesh = makeStrip();
        mesh.setCornerUvs(uvsFor(mesh, 0.0f));
        mesh.setColorSet("red", std::vector<ScalpMesh::Color>(12, {1, 0, 0, 1}));
        mesh.setRestPoints(mesh.points());
        mesh.setPolygons({2, 2});
        // The point ranges need not match the points the triangles use: the left triangles reach
        // points 3 and 4, outside the range 0 to 2 given here, and this is still accepted.
        mesh.setPieces({makePiece("left", 0, 2, 0, 3), makePiece("right", 2, 2, 3, 3)});
        const MeshState before = MeshState::of(mesh);
        try {
            c.apply(mesh);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_TRUE(MeshState::of(mesh) == before) << c.what;
    }
}

TEST(ScalpMesh, WithPointsRejectsAnotherPointCount) {
    // The strip has 6 points and is given 5. It is const, as withPoints returns a new mesh and
    // leaves its source alone.
    const ScalpMesh strip = makeStrip();
    try {
        (void)strip.withPoints(std::vector<Vec3f>(5));
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ScalpMesh: new points must match the mesh's point count");
    }
}

TEST(ScalpMesh, SettersThatKeepOrChangeTheKeys) {
    ScalpMesh mesh = makeStrip();
    const uint64_t content = mesh.contentKey();
    const uint64_t surface = mesh.surfaceKey();

    // Empty polygons are allowed as long as the counts add up to the 4 triangles. The grouping has
    // its own hash and enters neither key.
    mesh.setPolygons({0, 3, 0, 1, 0});
    EXPECT_NE(mesh.polygonsHash(), 0u);
    EXPECT_EQ(mesh.contentKey(), content);
    EXPECT_EQ(mesh.surfaceKey(), surface);

    // A negative level is stored as 0. The source name is kept, but at level 0 it does not affect
    // the content key.
    mesh.setSubdivision(-2, "render");
    EXPECT_EQ(mesh.subdivisionLevels(), 0);
    EXPECT_EQ(mesh.subdivisionSource(), "render");
    EXPECT_EQ(mesh.contentKey(), content);

    mesh.setSubdivision(2, "render");
    EXPECT_NE(mesh.contentKey(), content);
    EXPECT_EQ(mesh.surfaceKey(), surface);
    // Puts the level back to 0 so that the later comparisons with the first content key hold.
    mesh.setSubdivision(0, "");

    mesh.setCornerUvs(uvsFor(mesh, 0.0f));
    EXPECT_NE(mesh.uvHash(), 0u);
    EXPECT_NE(mesh.surfaceKey(), surface);
    // An empty list removes the UVs instead of failing the count check, and the surface key
    // returns to its first value.
    mesh.setCornerUvs({});
    EXPECT_EQ(mesh.uvHash(), 0u);
    EXPECT_TRUE(mesh.cornerUvs().empty());
    EXPECT_EQ(mesh.surfaceKey(), surface);

    // Colours count towards the content key but not the surface key.
    mesh.setColorSet("red", std::vector<ScalpMesh::Color>(12, {1, 0, 0, 1}));
    EXPECT_NE(mesh.contentKey(), content);
    EXPECT_EQ(mesh.surfaceKey(), surface);
    // The mesh has no set called blue. Its hash is then the name folded into a fixed seed, so two
    // missing names can still be told apart.
    EXPECT_EQ(mesh.colorSetHash("blue"), hashString(0xBF9B9CA908732613ull, "blue"));
    mesh.removeColorSet("red");
    // Removing a name that is not there does nothing.
    mesh.removeColorSet("never there");
    EXPECT_EQ(mesh.contentKey(), content);

    // Unlike polygons and colours, pieces do change the surface key.
    mesh.setPieces({makePiece("left", 0, 2, 0, 3), makePiece("right", 2, 2, 3, 3)});
    EXPECT_NE(mesh.piecesHash(), 0u);
    EXPECT_NE(mesh.surfaceKey(), surface);
    ASSERT_NE(mesh.piece("right"), nullptr);
    EXPECT_EQ(mesh.piece("right")->firstPoint, 3);
    EXPECT_EQ(mesh.piece("middle"), nullptr);
    mesh.setPieces({});
    EXPECT_TRUE(mesh.pieces().empty());
    EXPECT_EQ(mesh.surfaceKey(), surface);
}

TEST(ScalpMesh, PositionChangesAndTheKeysTheyTouch) {
    ScalpMesh a = makeStrip();
    a.setRestPoints(a.points());
    a.setColorSet("red", std::vector<ScalpMesh::Color>(12, {1, 0, 0, 1}));
    std::vector<Vec3f> moved = a.points();
    // Point 4 is a corner of three of the four triangles, so this one move changes areas and
    // normals as well as a position.
    moved[4].z = 0.25f;
    ScalpMesh b(moved, a.triangles());
    // The rest points come from a, not from b's own moved points. That gives both meshes one rest
    // pose, and the rest keys must then agree although the current positions differ.
    b.setRestPoints(a.points());
    b.setColorSet("red", std::vector<ScalpMesh::Color>(12, {1, 0, 0, 1}));

    EXPECT_NE(a.surfaceKey(), b.surfaceKey());
    EXPECT_NE(a.contentKey(), b.contentKey());
    EXPECT_EQ(a.restPoseKey(), b.restPoseKey());
    EXPECT_EQ(a.restContentKey(), b.restContentKey());
    EXPECT_TRUE(a.sameTopology(b));
    EXPECT_EQ(a.topologyHash(), b.topologyHash());

    ScalpMesh c = b;
    // The points and triangles are still b's, so the level alone makes the topologies differ.
    c.setSubdivision(1, "");
    EXPECT_FALSE(a.sameTopology(c));

    const ScalpMesh same = a.withPoints(a.points());
    EXPECT_EQ(same.surfaceKey(), a.surfaceKey());
    EXPECT_EQ(same.contentKey(), a.contentKey());
    EXPECT_EQ(same.triangleHash(), a.triangleHash());
    EXPECT_EQ(same.restPoseKey(), a.restPoseKey());
    // Moving the points of an existing mesh must give the same keys, normals and area as building
    // a mesh from those points, so nothing derived from the old positions may be carried over.
    const ScalpMesh frame = a.withPoints(moved);
    EXPECT_EQ(frame.contentKey(), b.contentKey());
    EXPECT_EQ(frame.normals(), b.normals());
    EXPECT_EQ(frame.totalArea(), b.totalArea());
}

TEST(ScalpMesh, WithPointsCarriesEverythingButThePieceRecord) {
    auto cage = std::make_shared<const ScalpMesh>(makeStrip());
    ScalpMesh mesh = makeStrip();
    mesh.setCornerUvs(uvsFor(mesh, 0.0f));
    mesh.setColorSet("red", std::vector<ScalpMesh::Color>(12, {1, 0, 0, 1}));
    mesh.setRestPoints(mesh.points());
    mesh.setPolygons({2, 2});
    mesh.setSubdivision(2, "render");
    mesh.setPieces({makePiece("left", 0, 2, 0, 3), makePiece("right", 2, 2, 3, 3)});
    // This comes after setSubdivision and replaces its source name, which is why the copy below
    // reports "cage source" while the level count stays 2.
    mesh.setRefinement(1, 12, "cage source");
    mesh.setCage(cage);
    mesh.setWhole(cage, 3);
    EXPECT_TRUE(mesh.isPiece());
    EXPECT_EQ(mesh.whole(), cage);

    const ScalpMesh frame = mesh.withPoints(mesh.points());
    EXPECT_EQ(frame.cornerUvs(), mesh.cornerUvs());
    EXPECT_EQ(frame.colorSetNames(), mesh.colorSetNames());
    EXPECT_EQ(frame.restPoints(), mesh.restPoints());
    EXPECT_EQ(frame.restTotalArea(), mesh.restTotalArea());
    EXPECT_EQ(frame.polygonsHash(), mesh.polygonsHash());
    EXPECT_EQ(frame.subdivisionLevels(), 2);
    EXPECT_EQ(frame.subdivisionSource(), "cage source");
    EXPECT_EQ(frame.piecesHash(), mesh.piecesHash());
    // The addresses are compared, not the values: the two meshes share one list of pieces rather
    // than holding a copy each.
    EXPECT_EQ(&frame.pieces(), &mesh.pieces());
    EXPECT_EQ(frame.refinedLevel(), 1);
    EXPECT_EQ(frame.planFaceCount(), 12u);
    EXPECT_EQ(frame.cage(), cage);
    // The link to the whole mesh is dropped, and the first triangle reads 0 again. The content key
    // still matches at the end, so that link is not part of it.
    EXPECT_FALSE(frame.isPiece());
    EXPECT_EQ(frame.whole(), nullptr);
    EXPECT_EQ(frame.pieceFirstTriangle(), 0);
    EXPECT_EQ(frame.contentKey(), mesh.contentKey());
}

TEST(ScalpMesh, HashesSeeTheBitsOfEveryValue) {
    const ScalpMesh positive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // -0.0f equals 0.0f under ==, but its sign bit differs. The hashes must notice that, while the
    // triangle hash sees only indices and stays the same.
    const ScalpMesh negative({{-0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_NE(positive.surfaceKey(), negative.surfaceKey());
    EXPECT_EQ(positive.triangleHash(), negative.triangleHash());

    ScalpMesh a = positive, b = positive;
    a.setCornerUvs({{0, 0}, {1, 0}, {0, 1}});
    b.setCornerUvs({{-0.0f, 0}, {1, 0}, {0, 1}});
    EXPECT_NE(a.uvHash(), b.uvHash());
    a.setRestPoints(positive.points());
    b.setRestPoints(negative.points());
    EXPECT_NE(a.restHash(), b.restHash());

    // The same triangle with the same winding, started from another corner. The index order counts
    // in both hashes.
    const ScalpMesh rotated({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 0}});
    EXPECT_NE(rotated.triangleHash(), positive.triangleHash());
    EXPECT_NE(rotated.topologyHash(), positive.topologyHash());
}

TEST(ScalpMesh, StoredHashesFollowTheirDocumentedFolds) {
    // The groom file keeps topologyHash, so its fold must never change.
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 3}, {0, 3, 2}});
    // The fold starts from the seed, then takes the point count, the triangle count, and the
    // corner indices in triangle order.
    uint64_t topology = hashCombine(hashCombine(0xA2EEB888461E9513ull, uint64_t{4}), uint64_t{2});
    for (const uint64_t index : {0, 1, 3, 0, 3, 2})
        topology = hashCombine(topology, index);
    EXPECT_EQ(mesh.topologyHash(), topology);

    // The first corner has different u and v, so folding them in the wrong order would change the
    // result. No count goes in, only u then v for each of the 6 corners.
    mesh.setCornerUvs({{0.5f, 0.25f}, {1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}});
    uint64_t uv = 0xC058D8EFD57D2162ull;
    for (const float value :
         {0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        uv = hashCombine(uv, value);
    EXPECT_EQ(mesh.uvHash(), uv);

    mesh.setRestPoints({{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    uint64_t rest = 0x29D8D899D59908F9ull;
    for (const float value : {1.0f, 2.0f, 3.0f})
        rest = hashCombine(rest, value);
    // The 3 zero points after the first add 9 more floats, making 12 for the 4 points.
    for (int i = 0; i < 9; ++i)
        rest = hashCombine(rest, 0.0f);
    EXPECT_EQ(mesh.restHash(), rest);
}

TEST(ScalpMesh, RestAreas) {
    ScalpMesh mesh = makeStrip();
    // No rest points are set yet, so both calls fall back on the current positions.
    EXPECT_EQ(mesh.restArea(), 2.0);
    EXPECT_EQ(mesh.restSurfaceArea(), 2.0f);
    std::vector<Vec3f> rest = mesh.points();
    // Doubling the lengths multiplies areas by 4: the total goes from 2 to 8 and each triangle
    // from 0.5 to 2.
    for (Vec3f& p : rest)
        p = p * 2.0f;
    mesh.setRestPoints(rest);
    EXPECT_EQ(mesh.restArea(), 8.0);
    EXPECT_EQ(mesh.restSurfaceArea(), 8.0f);
    EXPECT_EQ(mesh.restTriangleArea(1), 2.0f);
    // The last triangle is 3, so index 4 is out of range and gives zero instead of an error.
    EXPECT_EQ(mesh.restTriangleArea(4), 0.0f);
    EXPECT_EQ(mesh.totalArea(), 2.0f);
    mesh.setRestPoints({});
    // restTotalArea has no fallback to the current positions; without rest points it is zero.
    EXPECT_EQ(mesh.restTotalArea(), 0.0f);
    EXPECT_EQ(mesh.restHash(), 0u);
}

TEST(ScalpMesh, TrianglesAreaSkipsBadTriangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3f> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {nan, 0, 0}};
    // Only the first triangle counts, 2 * 2 / 2 = 2. The others use the NaN point, index 4 when
    // the last is 3, and a negative index, and each is skipped without spoiling the sum.
    EXPECT_EQ(trianglesArea(points, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {-1, 1, 2}}), 2.0);
}

TEST(ScalpMesh, ScaleRestPoseToArea) {
    ScalpMesh mesh = makeStrip();
    mesh.setRestPoints(mesh.points());
    auto shared = std::make_shared<const ScalpMesh>(mesh);

    // Comparing shared pointers compares addresses, so these lines check that the same mesh comes
    // back, not an equal copy. That holds when the area already matches, when it is off by a tiny
    // fraction, when the target is negative, and when there is no rest pose.
    EXPECT_EQ(scaleRestPoseToArea(shared, 2.0), shared);
    EXPECT_EQ(scaleRestPoseToArea(shared, 2.0 * (1 + 1e-7)), shared);
    EXPECT_EQ(scaleRestPoseToArea(shared, -1.0), shared);
    EXPECT_EQ(scaleRestPoseToArea(nullptr, 1.0), nullptr);
    const auto noRest = std::make_shared<const ScalpMesh>(makeStrip());
    EXPECT_EQ(scaleRestPoseToArea(noRest, 8.0), noRest);

    // Area grows with the square of length, so going from 2 to 8 takes a factor of sqrt(8 / 2) =
    // 2. Point 0 then moves to 1 + 2 * (0 - 1) = -1 in x and 0.5 + 2 * (0 - 0.5) = -0.5 in y. The
    // current points must not move.
    const auto scaled = scaleRestPoseToArea(shared, 8.0);
    ASSERT_NE(scaled, shared);
    EXPECT_NEAR(scaled->restArea(), 8.0, 1e-5);
    EXPECT_EQ(scaled->points(), shared->points());
    EXPECT_NE(scaled->restHash(), shared->restHash());
    // Scaled about the centroid (1, 0.5, 0) by 2.
    EXPECT_EQ(scaled->restPoints()[0], (Vec3f{-1.0f, -0.5f, 0.0f}));
}

} // namespace
} // namespace velloran
