/*
 * Checks that moving a whole guide hierarchy from one scalp to another carries points, tube widths
 * and child offsets along as the scale demands. The tests build a groom, call transfer on it and
 * compare the result by guide id with the state from before. Expected points are rebuilt from the
 * old root, with the rest of the strand measured from that root, so that placing the root and
 * scaling the shape are checked separately. The last test compares hashes instead, between runs on
 * one thread and on eight.
 */
#include "guides/GuideHierarchy.h"

#include "guides/tests/editFixtures.h"
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;
using testkit::EditFixture;
using testkit::flatScalp;
using testkit::pointsOf;

void expectNear(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b, float tolerance,
                uint64_t id) {
    // A size mismatch leaves just this helper, before the loop can index past the shorter vector;
    // the calling test goes on.
    ASSERT_EQ(a.size(), b.size()) << id;
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(length(a[i] - b[i]), 0.0f, tolerance) << "guide " << id << " point " << i;
}

// Primaries 1 at (-0.5, 0.25) and 2 at (0.5, -0.25) on the plane, following child 3 of 1 and
// locked child 4 of 2 with following child 5 under it (group 3).
GuideHierarchy flatGroom(const ScalpMesh& scalp) {
    GuideHierarchy h;
    const uint32_t r = h.addGroup("r", 0);
    const uint32_t c = h.addGroup("c", r);
    const uint32_t g = h.addGroup("g", c);
    h.addGuide(r, curvedStrand(-0.5f, 0.25f, 0, 5), {}, 1);
    h.addGuide(r, curvedStrand(0.5f, -0.25f, 0, 5), {}, 2);
    // The primaries were given explicit ids, so the counter is set by hand. The three children
    // below then take 3, 4 and 5, which the parent id 4 and lockGuide(4) rely on.
    h.nextGuideId = 3;
    h.addChildGuide(c, 1, curvedStrand(-0.45f, 0.25f, 0, 5));
    h.addChildGuide(c, 2, curvedStrand(0.55f, -0.25f, 0, 5));
    h.addChildGuide(g, 4, curvedStrand(0.56f, -0.2f, 0, 5));
    h.lockGuide(4);
    // Comes last so that it sees all five guides and the lock.
    h.refresh(&scalp);
    return h;
}

TEST(GuideHierarchyTransfer, IdentityOnTheSameScalpKeepsEveryGuide) {
    EditFixture f;
    const GuideHierarchy before = f.h;
    f.h.transfer(f.scalp, f.scalp, BoundsFit{});
    for (const HierarchyGuide& g : before.guides) {
        expectNear(pointsOf(f.h, g.id), g.points, 1e-4f, g.id);
        EXPECT_EQ(f.h.guide(g.id)->tube.width, g.tube.width);
    }
}

TEST(GuideHierarchyTransfer, BoundsScaleShapesWidthsAndAxialOffsets) {
    const ScalpMesh scalp = flatScalp(4.0f);
    const GuideHierarchy before = flatGroom(scalp);
    GuideHierarchy h = before;
    const BoundsFit fit{{0, 0, 0}, {0.5f, 0, 0}, 2.0f};
    h.transfer(scalp, scalp, fit);
    // The two primaries and the locked child. The following children 3 and 5 are checked through
    // their widths and offsets further down.
    for (const uint64_t id : {1u, 2u, 4u}) {
        const std::vector<Vec3f>& old = before.guide(id)->points;
        std::vector<Vec3f> expected;
        // The root goes where the fit puts it, and the other points keep their direction from it
        // at twice the distance: a point 0.1 from its root ends 0.2 away.
        for (const Vec3f& p : old)
            expected.push_back(fit.apply(old[0]) + (p - old[0]) * 2.0f);
        expectNear(pointsOf(h, id), expected, 1e-4f, id);
    }
    for (const HierarchyGuide& g : before.guides) {
        const HierarchyGuide& moved = *h.guide(g.id);
        EXPECT_FLOAT_EQ(moved.tube.width[0], 2.0f * g.tube.width[0]) << g.id;
        ASSERT_EQ(moved.offsets.size(), g.offsets.size()) << g.id;
        for (std::size_t i = 0; i < g.offsets.size(); ++i) {
            // The axial part z is a length and doubles with the scale. x stays the same although
            // the tube width has doubled, so it is not an absolute length.
            EXPECT_FLOAT_EQ(moved.offsets[i].z, 2.0f * g.offsets[i].z) << g.id;
            EXPECT_FLOAT_EQ(moved.offsets[i].x, g.offsets[i].x) << g.id;
        }
    }
}

// Keeping guide lengths moves the roots to (p0 - c0) k + c1 and keeps every size.
TEST(GuideHierarchyTransfer, KeepingGuideLengths) {
    const ScalpMesh oldScalp = flatScalp(4.0f);
    const ScalpMesh newScalp = flatScalp(8.0f);
    const GuideHierarchy before = flatGroom(oldScalp);
    TransferOptions options;
    options.method = TransferMethod::bounds;
    options.keepGuideLengths = true;
    const ScalpTransfer transfer(oldScalp, newScalp, options);
    // The factor 2 is 8 / 4, the ratio of the scalp sizes. The expected points below have it
    // written in, so a different fit stops the test here.
    ASSERT_FLOAT_EQ(transfer.fit().scale, 2.0f);
    GuideHierarchy h = before;
    h.transfer(transfer);
    for (const uint64_t id : {1u, 2u, 4u}) {
        const std::vector<Vec3f>& old = before.guide(id)->points;
        std::vector<Vec3f> expected;
        // Guide 1 has its root at (-0.5, 0.25, 0), which goes to (-1, 0.5, 0); the displacements
        // from the root are added unscaled.
        for (const Vec3f& p : old)
            expected.push_back(old[0] * 2.0f + (p - old[0]));
        expectNear(pointsOf(h, id), expected, 1e-4f, id);
    }
    for (const HierarchyGuide& g : before.guides) {
        EXPECT_EQ(h.guide(g.id)->tube.width, g.tube.width) << g.id;
        EXPECT_EQ(h.guide(g.id)->offsets, g.offsets) << g.id;
    }
}

// A guide whose marker mapping finds no place stays where it was, widths unscaled.
TEST(GuideHierarchyTransfer, UnmappedGuideStays) {
    const ScalpMesh oldScalp = flatScalp(4.0f);
    const ScalpMesh newScalp = flatScalp(8.0f);
    GuideHierarchy h = flatGroom(oldScalp);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN is in the root, the point that has to be placed on the new scalp; the second point
    // is finite so that it can be compared afterwards.
    h.addGuide(1, {{nan, 0, 0}, {0, 0, 1}}, {}, 9);
    TransferOptions options;
    options.method = TransferMethod::markersAlign;
    // Each marker pairs p with 2p, so the alignment is a plain doubling about the origin.
    for (const Vec3f& p : {Vec3f{-1, -1, 0}, Vec3f{1, -1, 0}, Vec3f{0, 1, 0}})
        options.markers.push_back({{{}, p}, {{}, p * 2.0f}});
    const ScalpTransfer transfer(oldScalp, newScalp, options);
    h.transfer(transfer);
    const HierarchyGuide& unmoved = *h.guide(9);
    // Point 0 cannot be compared, because NaN is not equal even to itself.
    EXPECT_EQ(unmoved.points[1], (Vec3f{0, 0, 1}));
    EXPECT_EQ(unmoved.tube.width, (std::vector<float>{0.1f, 0.1f}));
    // Guide 1 doubled from 0.1 to 0.2, which shows that the transfer ran and passed over guide 9
    // alone rather than giving up.
    EXPECT_FLOAT_EQ(h.guide(1)->tube.width[0], 0.2f);
}

// A root on a scalp without a usable normal is carried unturned rather than collapsed onto its
// root.
TEST(GuideHierarchyTransfer, NoNormalNoTurn) {
    // Three points on one line make a triangle without area, so there is no normal to turn from.
    const ScalpMesh degenerate({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
    const ScalpMesh newScalp = flatScalp(4.0f);
    GuideHierarchy h;
    const uint32_t r = h.addGroup("r", 0);
    h.addGuide(r, curvedStrand(0.2f, 0, 0, 4), {}, 1);
    const std::vector<Vec3f> before = pointsOf(h, 1);
    h.transfer(degenerate, newScalp, BoundsFit{{0, 0, 0}, {0, 0, 0}, 2.0f});
    const std::vector<Vec3f> after = pointsOf(h, 1);
    ASSERT_EQ(after.size(), before.size());
    // Starts at 1 because the root minus itself is zero on both sides. A strand collapsed onto its
    // root would give zeros here as well and fail against the doubled shape.
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_NEAR(length((after[i] - after[0]) - (before[i] - before[0]) * 2.0f), 0.0f, 1e-4f)
            << i;
}

TEST(ConcurrentGuideHierarchyTransfer, SameResultOnOneThreadAndEight) {
    const ScalpMesh oldScalp = flatScalp(4.0f);
    const ScalpMesh newScalp = testkit::curvedScalp(12);
    GuideHierarchy groom;
    const uint32_t r = groom.addGroup("r", 0);
    for (int i = 0; i < 100; ++i)
        groom.addGuide(r, curvedStrand(-0.5f + 0.01f * static_cast<float>(i), 0.1f, 0, 5), {});
    groom.refresh(&oldScalp);
    std::vector<GuideHierarchy> results;
    for (const std::size_t threads : {1u, 8u}) {
        setThreadCount(threads);
        // Both runs start from their own copy of the same refreshed groom, so the thread count is
        // the one difference between them.
        results.push_back(groom);
        results.back().transfer(oldScalp, newScalp, BoundsFit{{0, 0, 0}, {0, 0, 0.1f}, 1.5f});
    }
    // The setting outlives the loop, so it is put back to 0 and not left at eight for later tests.
    setThreadCount(0);
    EXPECT_EQ(results[0].hash(), results[1].hash());
    // Guards the comparison above, which a transfer that changed nothing would also pass.
    EXPECT_NE(results[0].hash(), groom.hash());
}

} // namespace
} // namespace velloran
