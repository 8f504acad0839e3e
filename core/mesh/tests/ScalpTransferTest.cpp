/*
 * Carries locations and points between pairs of scalp meshes by closest point, bounds, markers and
 * UVs, and compares the answers with ones known in advance. The known answers come from moving a
 * mesh by a chosen formula while its triangles stay, so that one face and pair of weights names
 * matching places on both scalps. A ScalpTransfer is prepared in its constructor from two meshes
 * and options or a fit, then queried forwards with map and mapPosition and backwards with locate
 * and unmapPosition. UV queries also add to a count of unmatched locations, which the last test
 * checks with eight threads sharing one transfer.
 */
#include "mesh/ScalpTransfer.h"

#include "mesh/ScalpMesh.h"
#include "mesh/Similarity.h"
#include "mesh/noDistanceLimit.h"

#include "bumpySphere.h"
#include "expectNear.h"
#include "invalidArgumentMessage.h"
#include "uvPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::invalidArgumentMessage;
using testkit::makeBumpySphere;
using testkit::makeUvPatch;

// The mesh with every point moved by f, triangles and UVs kept.
template <class F>
ScalpMesh transformed(const ScalpMesh& mesh, F f) {
    // Faces keep their numbers and corner order, so a location {face, u, v} taken on the source
    // mesh names the moved image of the same place on the result. The tests that compare locations
    // across two meshes depend on this.
    std::vector<Vec3f> points;
    for (const Vec3f& p : mesh.points())
        points.push_back(f(p));
    ScalpMesh result(std::move(points), mesh.triangles());
    result.setCornerUvs(mesh.cornerUvs());
    return result;
}

// Locations well inside triangles, spread over the mesh.
std::vector<StrandRoot> interiorRoots(const ScalpMesh& mesh, std::size_t count) {
    // The fixed seed gives the same roots on each run, so a failure can be repeated.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int32_t> face(0,
                                                static_cast<int32_t>(mesh.triangles().size()) - 1);
    // Both weights stay within 0.2 to 0.4 and their sum below about 0.8, which keeps the point
    // clear of all three edges. Nearer to an edge, rounding could put the mapped point on the
    // neighbouring face and break the face comparisons.
    std::uniform_real_distribution<float> weight(0.2f, 0.4f);
    std::vector<StrandRoot> roots(count);
    // Braced initialisers are evaluated left to right, so the draws are taken in the order face,
    // u, v.
    for (StrandRoot& r : roots)
        r = {face(rng), weight(rng), weight(rng)};
    return roots;
}

// A turn about (1, 2, 2) / 3, scale 1.5 and a move.
Similarity testSimilarity() {
    // The origin and one point along each axis do not lie in one plane, so their images settle the
    // turn, the scale and the move completely.
    const std::vector<Vec3f> from = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float c = std::cos(0.9f), s = std::sin(0.9f);
    const Vec3f axis{1.0f / 3, 2.0f / 3, 2.0f / 3};
    std::vector<Vec3f> to;
    for (const Vec3f& p : from) {
        // Rodrigues' formula, which needs an axis of length one: 1/9 + 4/9 + 4/9 = 1.
        const Vec3f turned = p * c + cross(axis, p) * s + axis * (dot(axis, p) * (1 - c));
        // Scaling comes before the move, so the origin lands on (0.5, -2, 3) itself and not on 1.5
        // times that.
        to.push_back(turned * 1.5f + Vec3f{0.5f, -2.0f, 3.0f});
    }
    // Fitting the point pairs yields the rotation and scale as separate members, which the marker
    // test compares one by one.
    return fitSimilarity(from, to);
}

// Pairs of the same location on a mesh and on its image.
std::vector<MarkerPair> sameLocationMarkers(const std::vector<StrandRoot>& roots) {
    std::vector<MarkerPair> pairs;
    // Both sides hold the same face and weights and leave the point at its default. This marks
    // matching places only if the two meshes share their triangles.
    for (const StrandRoot& r : roots)
        pairs.push_back({{r, {}}, {r, {}}});
    return pairs;
}

// Options other than the method and the markers keep their defaults.
TransferOptions optionsFor(TransferMethod method, std::vector<MarkerPair> markers = {}) {
    TransferOptions options;
    options.method = method;
    options.markers = std::move(markers);
    return options;
}

// The constructor that takes a ready fit picks the method itself: closest if the fit moves
// nothing, bounds otherwise.
TEST(ScalpTransfer, BoundsFitConstructorChoosesClosestOnlyForTheIdentity) {
    const ScalpMesh sphere = makeBumpySphere(6, 8);
    struct Case {
        BoundsFit fit;
        TransferMethod method;
    };
    // Equal from and to are not enough for closest: the last case has them equal, but its scale of
    // 2 still moves points. The third has scale 1 and differs in a single coordinate of to.
    const std::vector<Case> cases = {
        {{}, TransferMethod::closest},
        {{{1, 2, 3}, {1, 2, 3}, 1.0f}, TransferMethod::closest},
        {{{1, 2, 3}, {1, 2, 4}, 1.0f}, TransferMethod::bounds},
        {{{1, 2, 3}, {1, 2, 3}, 2.0f}, TransferMethod::bounds},
    };
    for (const Case& c : cases) {
        const ScalpTransfer transfer(sphere, sphere, c.fit);
        EXPECT_EQ(transfer.method(), c.method);
        EXPECT_EQ(transfer.options().method, c.method);
        EXPECT_TRUE(transfer.options().markers.empty());
        // True in the closest cases too, since the transfer was made from a fit.
        EXPECT_TRUE(transfer.byBounds());
        // Compared exactly: mapPosition must give the very floats that the fit gives.
        EXPECT_EQ(transfer.mapPosition({1, 1, 1}), c.fit.apply({1, 1, 1}));
    }
}

TEST(ScalpTransfer, ClosestLandsOnTheClosestPointAndTurnsTheNormal) {
    const ScalpMesh oldScalp = makeBumpySphere(16, 24, 0.05f);
    // Different grid sizes give the scalps different triangles, so returning the old face number
    // would not pass here.
    const ScalpMesh newScalp = makeBumpySphere(20, 20, 0.12f);
    const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(TransferMethod::closest));
    for (const StrandRoot& root : interiorRoots(oldScalp, 100)) {
        const TransferredPoint mapped = transfer.map(root);
        const Vec3f P = oldScalp.positionAt(root);
        const SurfacePoint closest = newScalp.closestPoint(P, kNoDistanceLimit);
        EXPECT_EQ(mapped.surface.location, closest.location);
        EXPECT_EQ(mapped.surface.position, closest.position);
        // This method does not move the point before the search, so the target is the old position
        // unchanged and the scale is exactly 1.
        EXPECT_EQ(mapped.target, P);
        EXPECT_EQ(mapped.scale, 1.0f);
        // The rotation is checked by its effect: it must turn the old unit normal onto the unit
        // normal at the landing point.
        expectNear(mapped.rotation * normalized(oldScalp.normalAt(root)),
                   normalized(closest.normal), 1e-5f);
        // mapPoint finds the root again from its position, up to rounding.
        const TransferredPoint again = transfer.mapPoint(P);
        EXPECT_EQ(again.surface.location.face, closest.location.face);
        expectNear(again.surface.position, closest.position, 1e-5f);
    }
}

// The new scalp is the old one doubled about the centre of its own bounding box. Both boxes then
// share that centre, so the fit must have from and to equal to it and a scale of 2.
TEST(ScalpTransfer, BoundsScalesOntoTheDoubledScalp) {
    const ScalpMesh oldScalp = makeBumpySphere(12, 16);
    const Box3f box = pointBounds(oldScalp);
    const Vec3f centre = (box.min + box.max) * 0.5f;
    const ScalpMesh newScalp =
        transformed(oldScalp, [&](const Vec3f& p) { return (p - centre) * 2.0f + centre; });
    const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(TransferMethod::bounds));
    expectNear(transfer.fit().from, centre, 1e-6f);
    expectNear(transfer.fit().to, centre, 1e-6f);
    EXPECT_NEAR(transfer.fit().scale, 2.0f, 1e-6f);
    for (const StrandRoot& root : interiorRoots(oldScalp, 50)) {
        const TransferredPoint mapped = transfer.map(root);
        // The fitted image of a root lies on the image of its own triangle, so the closest point
        // search must find the same face and hardly move the target.
        EXPECT_EQ(mapped.surface.location.face, root.face);
        expectNear(mapped.surface.position, mapped.target, 1e-5f);
        EXPECT_EQ(mapped.scale, transfer.fit().scale);
        const Vec3f p = oldScalp.positionAt(root);
        // The round trip uses positions alone and shows that unmapPosition undoes mapPosition.
        expectNear(transfer.unmapPosition(transfer.mapPosition(p)), p, 1e-5f);
    }
}

// The marker pairs are related by one exact similarity, which leaves the warp nothing to bend.
// Both methods must therefore reproduce that similarity at random roots, not just at the markers.
TEST(ScalpTransfer, MarkerMethodsFollowATurnedScaledCopy) {
    const ScalpMesh oldScalp = makeBumpySphere(16, 24);
    const Similarity truth = testSimilarity();
    const ScalpMesh newScalp =
        transformed(oldScalp, [&](const Vec3f& p) { return truth.apply(p); });
    const std::vector<MarkerPair> markers = sameLocationMarkers({{3, 0.2f, 0.3f},
                                                                 {200, 0.1f, 0.5f},
                                                                 {400, 0.3f, 0.3f},
                                                                 {555, 0.6f, 0.1f},
                                                                 {700, 0.2f, 0.2f},
                                                                 {760, 0.4f, 0.4f}});
    for (TransferMethod method : {TransferMethod::markersAlign, TransferMethod::markersWarp}) {
        std::vector<std::string> warnings;
        const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(method, markers), &warnings);
        EXPECT_EQ(transfer.method(), method);
        // Six spread markers meet the warp's need for four off one plane, so neither method may
        // fall back or warn.
        EXPECT_TRUE(warnings.empty());
        EXPECT_FALSE(transfer.byBounds());
        const std::string name = transferMethodName(method);
        for (const StrandRoot& root : interiorRoots(oldScalp, 60)) {
            const TransferredPoint mapped = transfer.map(root);
            const Vec3f image = truth.apply(oldScalp.positionAt(root));
            EXPECT_EQ(mapped.surface.location.face, root.face) << name;
            EXPECT_NEAR(mapped.surface.location.u, root.u, 1e-4f) << name;
            EXPECT_NEAR(mapped.surface.location.v, root.v, 1e-4f) << name;
            expectNear(mapped.target, image, 1e-4f, name);
            expectNear(mapped.rotation, truth.rotation, 1e-4f, name);
            EXPECT_NEAR(mapped.scale, truth.scale, 1e-4f) << name;
            const Vec3f p = oldScalp.positionAt(root);
            expectNear(transfer.unmapPosition(transfer.mapPosition(p)), p, 1e-4f, name);
        }
    }
}

// Three pairs are enough to align but one short of what the warp needs. Preparation then carries
// on with the alignment instead of throwing.
TEST(ScalpTransfer, AFailedWarpFallsBackToAlignmentWithOneWarning) {
    const ScalpMesh oldScalp = makeBumpySphere(10, 16);
    const Similarity truth = testSimilarity();
    const ScalpMesh newScalp =
        transformed(oldScalp, [&](const Vec3f& p) { return truth.apply(p); });
    const std::vector<MarkerPair> three =
        sameLocationMarkers({{3, 0.2f, 0.3f}, {90, 0.1f, 0.5f}, {150, 0.3f, 0.3f}});
    // An entry already in the list shows that warnings are appended and the caller's earlier ones
    // kept.
    std::vector<std::string> warnings = {"earlier"};
    const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(TransferMethod::markersWarp, three),
                                 &warnings);
    // method() tells what is in force after the fallback, while options() still holds what was
    // asked for.
    EXPECT_EQ(transfer.method(), TransferMethod::markersAlign);
    EXPECT_EQ(transfer.options().method, TransferMethod::markersWarp);
    // Stops the test here if the count is wrong, because the next check reads warnings[1].
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "the warp needs 4 or more marker pairs spread off one plane (a warp by "
                           "markers needs at least 4 marker pairs (3 given)): aligned by the "
                           "markers instead");
    const Vec3f p{0.3f, 0.2f, 0.1f};
    // Three pairs off one line already fix a similarity, so the fallback gives the true image of a
    // point that is no marker.
    expectNear(transfer.mapPosition(p), truth.apply(p), 1e-4f);

    // Without a list the fallback is silent; a copy keeps the method in force.
    const ScalpTransfer quiet(oldScalp, newScalp, optionsFor(TransferMethod::markersWarp, three));
    EXPECT_EQ(ScalpTransfer(quiet).method(), TransferMethod::markersAlign);
}

// Each case expects one exact message, and several inputs are wrong in more than one way, so the
// order of the checks is tested as well. A new check placed earlier can change which message
// appears.
TEST(ScalpTransfer, PreparationFailuresComeInOrder) {
    const ScalpMesh empty;
    const ScalpMesh sphere = makeBumpySphere(6, 8);
    const ScalpMesh patch = makeUvPatch(3);
    // Face -1 is no valid location, so the marker is placed by its point.
    const auto atPoint = [](Vec3f oldPoint, Vec3f newPoint) {
        return MarkerPair{{{-1, 0, 0}, oldPoint}, {{-1, 0, 0}, newPoint}};
    };
    // These two pairs also coincide, yet the message is about their number: the count is checked
    // before repeated points.
    const std::vector<MarkerPair> two = {atPoint({0, 0, 0}, {0, 0, 0}),
                                         atPoint({0, 0, 0}, {0, 0, 0})};
    // The first two old points coincide while their new points differ, so only the old side is at
    // fault. Messages number markers from 1, hence "markers 1 and 2".
    const std::vector<MarkerPair> oldTwice = {atPoint({0, 0, 0}, {0, 0, 0}),
                                              atPoint({0, 0, 0}, {1, 0, 0}),
                                              atPoint({1, 1, 0}, {1, 1, 1})};
    // Here the old points are distinct and the second and third new points coincide, which gives
    // "markers 2 and 3" on the new scalp.
    const std::vector<MarkerPair> newTwice = {atPoint({0, 0, 0}, {0, 0, 0}),
                                              atPoint({1, 0, 0}, {1, 1, 1}),
                                              atPoint({1, 1, 0}, {1, 1, 1})};
    // The old points lie at x = 0, 1 and 2 on one line, while the new ones form a proper triangle.
    const std::vector<MarkerPair> oldLine = {atPoint({0, 0, 0}, {0, 0, 0}),
                                             atPoint({1, 0, 0}, {1, 0, 0}),
                                             atPoint({2, 0, 0}, {0, 1, 0})};
    struct Case {
        // Pointers to the local meshes above, which must outlive the table.
        const ScalpMesh *oldScalp, *newScalp;
        TransferOptions options;
        std::string message;
    };
    // With both scalps empty the old one is reported, and missing faces come before missing UVs.
    // The spheres have no UVs and the patch has them. The warp without markers names the general
    // minimum of 3, not its own 4, since with 3 it can still align.
    const std::vector<Case> cases = {
        {&empty, &empty, optionsFor(TransferMethod::closest),
         "transfer: the old scalp has no faces"},
        {&sphere, &empty, optionsFor(TransferMethod::uv), "transfer: the new scalp has no faces"},
        {&sphere, &sphere, optionsFor(TransferMethod::uv),
         "transfer by UVs: the old scalp has no UVs"},
        {&patch, &sphere, optionsFor(TransferMethod::uv),
         "transfer by UVs: the new scalp has no UVs"},
        {&sphere, &sphere, optionsFor(TransferMethod::markersAlign, two),
         "transfer by markers needs at least 3 marker pairs (2 given): add pairs, a point on the "
         "old scalp and the same point on the new one"},
        {&sphere, &sphere, optionsFor(TransferMethod::markersWarp, {}),
         "transfer by markers needs at least 3 marker pairs (0 given): add pairs, a point on the "
         "old scalp and the same point on the new one"},
        {&sphere, &sphere, optionsFor(TransferMethod::markersWarp, oldTwice),
         "markers 1 and 2 are at one point of the old scalp: move or remove one"},
        {&sphere, &sphere, optionsFor(TransferMethod::markersAlign, newTwice),
         "markers 2 and 3 are at one point of the new scalp: move or remove one"},
        {&sphere, &sphere, optionsFor(TransferMethod::markersWarp, oldLine),
         "the markers on the old scalp lie on one line: place at least 3 apart (front, side, "
         "back)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            invalidArgumentMessage([&] { ScalpTransfer(*c.oldScalp, *c.newScalp, c.options); }),
            c.message);
}

// The constructor that takes a fit accepts a scalp without faces; the check comes when transfer()
// prepares. When that throws, the method and the fit from before must still be in force.
TEST(ScalpTransfer, AFailedPreparationLeavesTheTransferAsItWas) {
    const ScalpMesh sphere = makeBumpySphere(8, 12);
    const ScalpMesh empty;
    const BoundsFit fit{{1, 1, 1}, {2, 2, 2}, 2.0f};
    ScalpTransfer transfer(sphere, empty, fit);
    EXPECT_EQ(invalidArgumentMessage([&] { transfer.transfer(); }),
              "transfer: the new scalp has no faces");
    EXPECT_EQ(transfer.method(), TransferMethod::bounds);
    EXPECT_EQ(transfer.mapPosition({0, 0, 0}), fit.apply({0, 0, 0}));
}

TEST(ScalpTransfer, LocationsOffTheOldScalpGiveTheDefaultResult) {
    const ScalpMesh patch = makeUvPatch(4, 0.2f);
    const auto triangles = static_cast<int32_t>(patch.triangles().size());
    // The same markers are passed to each method, though only markersAlign needs them.
    const std::vector<MarkerPair> markers =
        sameLocationMarkers({{0, 0.3f, 0.3f}, {15, 0.3f, 0.3f}, {31, 0.3f, 0.3f}});
    for (TransferMethod method : {TransferMethod::closest, TransferMethod::bounds,
                                  TransferMethod::markersAlign, TransferMethod::uv}) {
        const ScalpTransfer transfer(patch, patch, optionsFor(method, markers));
        // One face below the valid range and one just past its end, as faces run from 0 to
        // triangles - 1.
        for (const StrandRoot& root : {StrandRoot{-1, 0.5f, 0.5f}, StrandRoot{triangles, 0, 0}}) {
            const TransferredPoint mapped = transfer.map(root);
            // The default result is face -1, zero vectors, no turn and scale 1, so a caller can
            // tell a lost root by its negative face.
            EXPECT_EQ(mapped.surface.location, (StrandRoot{-1, 0, 0}));
            EXPECT_EQ(mapped.surface.position, (Vec3f{}));
            EXPECT_EQ(mapped.surface.normal, (Vec3f{}));
            EXPECT_EQ(mapped.target, (Vec3f{}));
            EXPECT_EQ(mapped.rotation, Mat3f{});
            EXPECT_EQ(mapped.scale, 1.0f);
        }
        // An invalid location has no UV to look up, so it does not count as unmatched, even with
        // the uv method.
        EXPECT_EQ(transfer.unmatchedUvCount(), 0u);
    }
}

// Equal layouts on equal surfaces make the UV lookup return the location it started from, in both
// directions.
TEST(ScalpTransfer, UvOntoAnIdenticalCopyKeepsEveryLocation) {
    const ScalpMesh oldScalp = makeUvPatch(12, 0.3f);
    const ScalpMesh newScalp = makeUvPatch(12, 0.3f);
    const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(TransferMethod::uv));
    EXPECT_FALSE(transfer.byBounds());
    for (const StrandRoot& root : interiorRoots(oldScalp, 100)) {
        const TransferredPoint mapped = transfer.map(root);
        EXPECT_EQ(mapped.surface.location.face, root.face);
        EXPECT_NEAR(mapped.surface.location.u, root.u, 1e-5f);
        EXPECT_NEAR(mapped.surface.location.v, root.v, 1e-5f);
        // With a UV match the target is the landing point itself, so it equals the surface
        // position exactly. In the closest method it is the old position.
        EXPECT_EQ(mapped.target, newScalp.positionAt(mapped.surface.location));
        expectNear(mapped.rotation, Mat3f{}, 1e-5f);
        EXPECT_NEAR(mapped.scale, 1.0f, 1e-5f);

        const Vec3f p = newScalp.positionAt(root);
        // Goes from the new scalp to the old one. The location supplies the UV to look up, and the
        // point is what remains if the location is invalid.
        const SurfacePoint back = transfer.locate(p, root);
        EXPECT_EQ(back.location.face, root.face);
        expectNear(back.position, oldScalp.positionAt(root), 1e-5f);
        // An invalid location is found again from the point.
        EXPECT_EQ(transfer.locate(p, {-1, 0, 0}).location.face, root.face);
        // A bare position carries no UV, so this method returns it unmoved both ways.
        EXPECT_EQ(transfer.mapPosition(p), p);
        EXPECT_EQ(transfer.unmapPosition(p), p);
    }
    EXPECT_EQ(transfer.unmatchedUvCount(), 0u);
}

TEST(ScalpTransfer, UnmatchedUvsGoToTheClosestPointAndAreCounted) {
    // The same flat square, its UVs once over [0, 1] and once over [0, 2].
    const ScalpMesh small = makeUvPatch(8, 0.0f, 1.0f);
    const ScalpMesh large = makeUvPatch(8, 0.0f, 2.0f);

    // Old UVs above 1 have no match in the small layout.
    const ScalpTransfer shrink(large, small, optionsFor(TransferMethod::uv));
    // On the large layout the point (0.8, 0.8) has UV (1.6, 1.6), outside the small layout's [0,
    // 1].
    const StrandRoot far = large.closestPoint({0.8f, 0.8f, 0.0f}, kNoDistanceLimit).location;
    const TransferredPoint lost = shrink.map(far);
    EXPECT_EQ(shrink.unmatchedUvCount(), 1u);
    EXPECT_EQ(lost.surface.location,
              small.closestPoint(large.positionAt(far), kNoDistanceLimit).location);
    // An unmatched root is treated as the closest method would treat it: the target is the old
    // position, with scale 1 and, on this flat square, no turn.
    EXPECT_EQ(lost.target, large.positionAt(far));
    EXPECT_EQ(lost.scale, 1.0f);
    expectNear(lost.rotation, Mat3f{}, 1e-6f);
    // UV (0.6, 0.6) lies at (0.3, 0.3) on the large layout and at (0.6, 0.6) on the small one,
    // where a unit of UV is twice as long: lengths double.
    const TransferredPoint found =
        shrink.map(large.closestPoint({0.3f, 0.3f, 0}, kNoDistanceLimit).location);
    expectNear(found.surface.position, {0.6f, 0.6f, 0}, 1e-5f);
    EXPECT_NEAR(found.scale, 2.0f, 1e-5f);
    // Still 1 from the lost root: a matched one adds nothing.
    EXPECT_EQ(shrink.unmatchedUvCount(), 1u);

    // Back from the large layout, points with UVs above 1 have no origin in the small one.
    ScalpTransfer grow(small, large, optionsFor(TransferMethod::uv));
    // Its UV on the large layout is (1.5, 1.5), so locate falls back to the closest point of the
    // old scalp and counts it.
    const Vec3f p{0.75f, 0.75f, 0.0f};
    const SurfacePoint origin = grow.locate(p, large.closestPoint(p, kNoDistanceLimit).location);
    EXPECT_EQ(grow.unmatchedUvCount(), 1u);
    EXPECT_EQ(origin.location, small.closestPoint(p, kNoDistanceLimit).location);
    EXPECT_EQ(ScalpTransfer(grow).unmatchedUvCount(), 0u) << "a copy counts afresh";
    grow.transfer();
    EXPECT_EQ(grow.unmatchedUvCount(), 1u) << "preparing again keeps the count";
}

TEST(ScalpTransfer, LocateWithoutUvsIgnoresTheLocation) {
    const ScalpMesh oldScalp = makeBumpySphere(10, 12, 0.05f);
    const ScalpMesh newScalp = makeBumpySphere(14, 10, 0.1f);
    const ScalpTransfer transfer(oldScalp, newScalp, optionsFor(TransferMethod::closest));
    for (const StrandRoot& root : interiorRoots(newScalp, 30)) {
        const Vec3f p = newScalp.positionAt(root);
        const SurfacePoint expected = oldScalp.closestPoint(p, kNoDistanceLimit);
        // The right location, a default one and a face far out of range must all give the same
        // answer, because without UVs the point alone decides.
        for (const StrandRoot& given : {root, StrandRoot{}, StrandRoot{99999, 0.5f, 0.5f}}) {
            const SurfacePoint located = transfer.locate(p, given);
            EXPECT_EQ(located.location, expected.location);
            EXPECT_EQ(located.position, expected.position);
        }
    }
}

TEST(ScalpTransfer, RetargetKeepsABoundsFitAndPreparesTheOthersAfresh) {
    const ScalpMesh a = makeBumpySphere(8, 12);
    const ScalpMesh b = transformed(a, [](const Vec3f& p) { return p * 3.0f + Vec3f{1, 0, 0}; });
    const ScalpMesh c = transformed(a, [](const Vec3f& p) { return p * 0.5f; });
    const ScalpTransfer bounds(a, b, optionsFor(TransferMethod::bounds));
    // Fitting c to a afresh would give scale 2, as c is a at half size. The kept fit has the scale
    // 3 found from a to b.
    const ScalpTransfer moved = bounds.retarget(c, a);
    EXPECT_EQ(moved.method(), TransferMethod::bounds);
    EXPECT_EQ(moved.fit().from, bounds.fit().from);
    EXPECT_EQ(moved.fit().to, bounds.fit().to);
    EXPECT_EQ(moved.fit().scale, bounds.fit().scale);
    // Even an identity-scaled bounds fit stays bounds.
    const ScalpTransfer same(a, a, optionsFor(TransferMethod::bounds));
    // A fit of a scalp onto itself moves nothing, and the constructor that takes a fit would
    // choose closest for it. Retargeting must carry the method over as well as the fit.
    EXPECT_EQ(same.retarget(b, c).method(), TransferMethod::bounds);

    // Marker locations are resolved again on the new pair of scalps.
    const std::vector<MarkerPair> markers = sameLocationMarkers(
        {{3, 0.2f, 0.3f}, {60, 0.1f, 0.5f}, {120, 0.3f, 0.3f}, {170, 0.3f, 0.3f}});
    const ScalpTransfer align(a, b, optionsFor(TransferMethod::markersAlign, markers));
    const ScalpTransfer back = align.retarget(b, c);
    // The image is known from the shared triangles: the same face and weights on c. The weights
    // differ from the marker's on face 60, so the point tests the alignment between markers, here
    // a scale of 0.5 / 3 = 1/6.
    const Vec3f p = b.positionAt({60, 0.25f, 0.25f});
    expectNear(back.mapPosition(p), c.positionAt({60, 0.25f, 0.25f}), 1e-4f);
    EXPECT_THROW(align.retarget(a, ScalpMesh()), std::invalid_argument);
}

TEST(ConcurrentScalpTransfer, MapAndLocateCountEveryUnmatchedUv) {
    // One surface, its UVs over [0.5, 1.5] x [0, 1] on the old scalp and [0, 1]^2 on the new:
    // old locations right of u = 1 and new ones left of u = 0.5 have no partner.
    const ScalpMesh oldScalp = makeUvPatch(16, 0.1f);
    std::vector<ScalpMesh::Uv> shifted = oldScalp.cornerUvs();
    for (ScalpMesh::Uv& uv : shifted)
        uv[0] += 0.5f;
    ScalpMesh newScalp = transformed(oldScalp, [](const Vec3f& p) { return p; });
    newScalp.setCornerUvs(oldScalp.cornerUvs());
    ScalpMesh shiftedOld = transformed(oldScalp, [](const Vec3f& p) { return p; });
    shiftedOld.setCornerUvs(std::move(shifted));
    const ScalpTransfer transfer(shiftedOld, newScalp, optionsFor(TransferMethod::uv));

    const std::vector<StrandRoot> roots = interiorRoots(shiftedOld, 400);
    // The answers and the count of one thread through a copy.
    ScalpTransfer serial(transfer);
    std::vector<StrandRoot> mapped, located;
    for (const StrandRoot& r : roots) {
        mapped.push_back(serial.map(r).surface.location);
        located.push_back(serial.locate(newScalp.positionAt(r), r).location);
    }
    const uint64_t perPass = serial.unmatchedUvCount();
    // About half of the 400 maps and half of the 400 locates have no partner, so some 400 are
    // expected. The wide limits allow for the random roots and make sure that both matched and
    // unmatched queries occur in number.
    ASSERT_GT(perPass, 200u);
    ASSERT_LT(perPass, 600u);

    const int threads = 8, passes = 4;
    // Each thread writes only its own element, so the tallies need no lock.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // The thread number t is captured by value because the loop may advance it before the
            // thread runs; the rest is shared by reference and outlives the joins below.
            for (int pass = 0; pass < passes; ++pass)
                for (std::size_t i = 0; i < roots.size(); ++i) {
                    if (!(transfer.map(roots[i]).surface.location == mapped[i]))
                        ++mismatches[t];
                    if (!(transfer.locate(newScalp.positionAt(roots[i]), roots[i]).location ==
                          located[i]))
                        ++mismatches[t];
                }
        });
    // The joins come before the tallies and the count are read, so that the work of all threads is
    // finished and visible.
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    // Eight threads with four passes each make 32 times the serial count. An exact match shows
    // that no increment was lost between threads.
    EXPECT_EQ(transfer.unmatchedUvCount(), perPass * threads * passes);
}

} // namespace
} // namespace velloran
