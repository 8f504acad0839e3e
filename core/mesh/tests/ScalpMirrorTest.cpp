/*
 * Checks the left-right mirror table of a scalp mesh: which vertex and surface location answers
 * each vertex, and how points and directions off the surface are carried across. Most cases build
 * a sheet with known symmetry, so the expected image is simply the input with x negated. Tables
 * come either from the constructor or from ScalpMirror::of, which shares them through a cache. The
 * cache cases compare shared pointers to tell a reused table from a rebuilt one, while the
 * threaded case compares contents.
 */
#include "mesh/ScalpMirror.h"

#include "expectNear.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"

#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace velloran {
namespace {

using testkit::expectNear;
// A grid over x in [-2, 2], y in [0, 3], symmetric about x = 0 point for point, lifted to
// z = f(x, y) with f even in x (flat when `bumpy` is false). Column 8 lies on the plane x = 0.
ScalpMesh symmetricSheet(bool bumpy) {
    // The 0.25 spacing and the shift by 2 are exact in floats: column 8 lands on 8 * 0.25 - 2 = 0
    // exactly, which a test's comparison with 0.0f relies on.
    ScalpMesh grid = testkit::quadGrid(16, 12, false, 0.25f);
    std::vector<Vec3f> points = grid.points();
    for (Vec3f& p : points) {
        p.x -= 2.0f;
        if (bumpy)
            p.z = 0.3f * std::cos(p.x) + 0.1f * p.y * p.y;
    }
    return ScalpMesh(std::move(points), grid.triangles());
}

TEST(ScalpMirror, SymmetricMeshMirrorsEveryVertex) {
    const ScalpMesh sheet = symmetricSheet(true);
    const ScalpMirror mirror(sheet);
    EXPECT_EQ(mirror.mirroredCount(), sheet.points().size());
    for (std::size_t j = 0; j < sheet.points().size(); ++j) {
        const int32_t i = mirror.mirrorVertices[j];
        ASSERT_GE(i, 0);
        const Vec3f& p = sheet.points()[j];
        expectNear(sheet.points()[i], {-p.x, p.y, p.z}, 1e-5f);
        // A vertex on the mirror plane must be its own counterpart, not a neighbour's.
        if (p.x == 0.0f) {
            EXPECT_EQ(i, static_cast<int32_t>(j));
        }
        expectNear(sheet.positionAt(mirror.mirrorLocations[j]), sheet.points()[i], 1e-6f);
    }
    EXPECT_TRUE(mirror.matches(sheet));
    EXPECT_EQ(mirror.meshKey, sheet.restPoseKey());
}

TEST(ScalpMirror, PointsKeepTheirHeightAboveTheSurface) {
    const ScalpMesh flat = symmetricSheet(false);
    const ScalpMirror flatMirror(flat);
    const Vec3f onSurface{0.63f, 1.3f, 0.0f};
    // The height is signed: {0.63, 1.3, -0.1} lies below the sheet and must stay below it at
    // {-0.63, 1.3, -0.1}.
    for (const float h : {0.0f, 0.2f, -0.1f}) {
        const Vec3f image = flatMirror.mirrorPoint(flat, onSurface + Vec3f{0, 0, h});
        expectNear(image, {-0.63f, 1.3f, h}, 1e-5f);
    }
    expectNear(flatMirror.mirrorDirection(flat, onSurface, {1, 0.5f, 0.25f}), {-1, 0.5f, 0.25f},
               1e-5f);

    const ScalpMesh bumpy = symmetricSheet(true);
    const ScalpMirror mirror(bumpy);
    const SurfacePoint at = bumpy.closestPoint({0.8f, 1.1f, 1.0f}, 10.0f);
    const float h = 0.05f;
    const Vec3f image = mirror.mirrorPoint(bumpy, at.position + at.normal * h);
    float distance = 0.0f;
    // On a curved sheet the height is measured back from the image: its nearest surface point
    // should be h away and near the mirrored foot point.
    const SurfacePoint below = bumpy.closestPoint(image, 10.0f, &distance);
    EXPECT_NEAR(distance, h, 2e-3f);
    expectNear(below.position, {-at.position.x, at.position.y, at.position.z}, 2e-2f);
}

TEST(ScalpMirror, TableOfTheRestPoseFollowsTheMovedScalp) {
    ScalpMesh rest = symmetricSheet(true);
    // Set before the frame is derived, so both meshes share one rest pose although their current
    // points differ by 5 in z.
    rest.setRestPoints(rest.points());
    std::vector<Vec3f> moved = rest.points();
    for (Vec3f& p : moved)
        p = p + Vec3f{0, 0, 5};
    const ScalpMesh frame = rest.withPoints(moved);
    const auto mirror = ScalpMirror::of(rest);
    EXPECT_EQ(ScalpMirror::of(frame), mirror);
    const Vec3f p = frame.positionAt({40, 0.2f, 0.3f});
    const Vec3f restImage = mirror->mirrorPoint(rest, rest.positionAt({40, 0.2f, 0.3f}));
    // The table stores no positions of its own pose here: the image is taken on the frame's
    // current points and so moves by the same 5.
    expectNear(mirror->mirrorPoint(frame, p), restImage + Vec3f{0, 0, 5}, 1e-4f);

    // Another topology is not mirrored.
    const ScalpMesh other = testkit::quadGrid(3, 3);
    const Vec3f q{1, 2, 3}, d{0, 1, 0};
    // A mismatch hands the input back unchanged; only mirrorFrame reports it, by returning false.
    EXPECT_EQ(mirror->mirrorPoint(other, q), q);
    EXPECT_EQ(mirror->mirrorDirection(other, q, d), d);
    MirrorFrame frameOut;
    EXPECT_FALSE(mirror->mirrorFrame(other, q, frameOut));
}

TEST(ScalpMirror, CacheKeepsFourMirrors) {
    std::vector<ScalpMesh> scalps;
    for (int i = 1; i <= 5; ++i)
        scalps.push_back(testkit::quadGrid(i, 1, false, 0.5f));
    // Holding this pointer keeps the evicted table alive, so a rebuilt one cannot reuse its
    // address and compare equal.
    const auto first = ScalpMirror::of(scalps[0]);
    EXPECT_EQ(ScalpMirror::of(scalps[0]), first);
    // Four other meshes fill the four places and push out the first, which is by then the oldest.
    for (int i = 1; i < 5; ++i)
        ScalpMirror::of(scalps[i]);
    EXPECT_NE(ScalpMirror::of(scalps[0]), first);

    const ScalpMesh empty;
    // Even an empty mesh yields a table that can be dereferenced, but it matches nothing, not even
    // that mesh.
    EXPECT_FALSE(ScalpMirror::of(empty)->matches(empty));
}

TEST(ScalpMirror, OddShapesStillBuild) {
    // A box of zero size: every vertex is its own nearest neighbour.
    const ScalpMesh point({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
    const ScalpMirror collapsed(point);
    EXPECT_EQ(collapsed.mirroredCount(), 3u);
    // A lopsided mesh: vertices without a counterpart get a surface location only.
    const ScalpMesh lopsided({{0, 0, 0}, {1, 0, 0}, {0.1f, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    const ScalpMirror partial(lopsided);
    EXPECT_LT(partial.mirroredCount(), 4u);
    EXPECT_EQ(partial.mirrorVertices[3], -1); // in no triangle
    for (const StrandRoot& l : partial.mirrorLocations)
        EXPECT_EQ(l.face, 0);
}

TEST(ScalpMirror, ClearingTheNamedCachesDropsTheMirrors) {
    const ScalpMesh sheet = symmetricSheet(false);
    const auto mirror = ScalpMirror::of(sheet);
    clearMemoryCaches();
    EXPECT_NE(ScalpMirror::of(sheet), mirror);
    // Clearing drops only the cache's share; a holder's table stays usable.
    EXPECT_EQ(mirror->mirroredCount(), sheet.points().size());
}

TEST(ConcurrentScalpMirror, ThreadsMissingOneMirror) {
    const ScalpMesh sheet = testkit::quadGrid(6, 5, false, 0.3f);
    std::vector<std::shared_ptr<const ScalpMirror>> got(8);
    std::vector<std::thread> threads;
    // Each thread writes its own preallocated slot, so no lock is needed; i is captured by value
    // because the loop goes on changing it.
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = ScalpMirror::of(sheet); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& mirror : got) {
        EXPECT_EQ(mirror->mirrorVertices, got[0]->mirrorVertices);
        EXPECT_EQ(mirror->mirroredCount(), sheet.points().size());
    }
}

} // namespace
} // namespace velloran
