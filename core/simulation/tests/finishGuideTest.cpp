/*
 * Checks how a guide's predicted points become its final positions and velocities, and how moving
 * colliders are placed within a step. Most tests take a guide already predicted over one frame,
 * overwrite a predicted point or a step constant, and call finishGuide on the guide's scratch.
 * Setting the stretch or friction factor to 0 or 1 switches a stage off or makes it complete, so
 * each expected point can be worked out by hand. The last test runs two guides with equal points
 * against a scalp whose rest shape differs from its posed one.
 */
#include "simulation/finishGuide.h"

#include "mesh/ScalpMesh.h"
#include "simulation/StepColliders.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using simtest::expectNear;
using simtest::flatScalp;
using simtest::guidesThrough;

SimSettings stillSettings() {
    SimSettings settings;
    // Without gravity the resting guide is predicted where it already is, so a displacement comes
    // only from what a test writes.
    settings.gravity = 0.0f;
    return settings;
}

// A guide hanging straight down onto the unit square at y = 0, predicted over one frame.
simtest::PredictedGuides hangingGuide() {
    // Both segments are 0.4 long, and the tip hangs 0.2 above the plane.
    return simtest::predictAll(
        stillSettings(),
        guidesThrough({{{0.5f, 1.0f, 0.5f}, {0.5f, 0.6f, 0.5f}, {0.5f, 0.2f, 0.5f}}}));
}

// Built with the step's own distances, so a point pushed out of the plane should end at y =
// collisionOffset.
MeshCollider planeCollider(const StepConstants& step) {
    return MeshCollider(flatScalp(), step.collisionOffset, step.collisionReach, step.collisionBand,
                        stepColliderOptions());
}

TEST(finishGuide, ProjectsLengthsAndDerivesVelocitiesWithoutColliders) {
    simtest::PredictedGuides p = hangingGuide();
    GuideSolver::Impl& s = p.solver.impl();
    GuideScratch& scratch = p.scratch[0];
    // Copied first, because finishGuide overwrites the positions and the velocities are measured
    // from the old ones.
    const std::vector<Vec3f> start = s.positions;
    // Stretch the tip segment to 0.6 and collapse nothing else.
    scratch.predicted[2] = {0.5f, 0.0f, 0.5f};
    // A factor of 1 removes the whole length error at once: the segment shrinks from 0.6 to 0.4,
    // which lifts the tip from y = 0 to 0.2.
    p.step.stretchFactor = 1.0f;
    finishGuide(s, p.step, StepColliders{}, scratch, true);
    expectNear(s.positions[2], {0.5f, 0.2f, 0.5f}, 1e-6f);
    // The first segment already has its rest length, so this point must come through without even
    // a rounding change.
    EXPECT_EQ(s.positions[1], scratch.predicted[1]);
    const float dt = p.step.dt;
    // A correction is the final point minus the predicted one, here 0.2 - 0 in y.
    expectNear(scratch.corrections[2], {0.0f, 0.2f, 0.0f}, 1e-6f);
    // The point before a corrected one is damped by 0.9 of that correction; the tip is not.
    expectNear(s.velocities[1],
               (s.positions[1] - start[1]) / dt - scratch.corrections[2] * (0.9f / dt), 1e-4f);
    // The tip is back where it started, so its velocity is about zero although the prediction had
    // moved it.
    expectNear(s.velocities[2], (s.positions[2] - start[2]) / dt, 1e-4f);
}

TEST(finishGuide, GrowsAZeroLengthSegmentAlongItsFrameAxis) {
    simtest::PredictedGuides p = hangingGuide();
    GuideSolver::Impl& s = p.solver.impl();
    GuideScratch& scratch = p.scratch[0];
    // Two points in one place give no direction to stretch along, so the point's frame must supply
    // one.
    scratch.predicted[2] = scratch.predicted[1];
    p.step.stretchFactor = 1.0f;
    finishGuide(s, p.step, StepColliders{}, scratch, false);
    const Vec3f axis = rotate(s.pointFrames[2], Vec3f{0.0f, 0.0f, 1.0f});
    expectNear(s.positions[2] - s.positions[1], axis * s.currentRest.restLengths[2], 1e-6f);
}

// The tip starts at (0.3, 0.2, 0.5) and is predicted to (0.5, -0.01, 0.5), under the plane.
struct FrictionCase {
    const char* name;
    bool asScalp;
    float colliderFriction;
    float stepFriction;
    // Friction removes its share of the slide from x = 0.3 to 0.5: a factor of 0.5 leaves 0.3 +
    // 0.2 * 0.5 = 0.4.
    float expectedX;
};

TEST(finishGuide, PushesOutWithFriction) {
    // In each case the friction that should be ignored has a different value, so reading the wrong
    // one gives another x.
    const FrictionCase cases[] = {
        {"collider friction 1 stops all sliding", false, 1.0f, 0.0f, 0.3f},
        {"collider friction 0 keeps the sliding", false, 0.0f, 1.0f, 0.5f},
        {"the scalp uses the step's friction", true, 0.0f, 0.5f, 0.4f},
    };
    for (const FrictionCase& c : cases) {
        SCOPED_TRACE(c.name);
        simtest::PredictedGuides p = hangingGuide();
        GuideSolver::Impl& s = p.solver.impl();
        GuideScratch& scratch = p.scratch[0];
        p.step.stretchFactor = 0.0f; // keep the lengths out of it
        p.step.frictionFactor = c.stepFriction;
        StepColliders colliders;
        if (c.asScalp) {
            colliders.scalp = planeCollider(p.step);
        } else {
            colliders.colliders.push_back(planeCollider(p.step));
            // Friction factors run parallel to the colliders, so each collider added needs one
            // here. The scalp collider has no such entry.
            colliders.frictionFactors.push_back(c.colliderFriction);
        }
        // This is where the step's motion starts; sliding is measured from here to the predicted
        // point.
        s.positions[2] = {0.3f, 0.2f, 0.5f};
        scratch.predicted[2] = {0.5f, -0.01f, 0.5f};
        finishGuide(s, p.step, colliders, scratch, false);
        expectNear(s.positions[2], {c.expectedX, p.step.collisionOffset, 0.5f}, 1e-5f);
    }
}

TEST(finishGuide, LeavesPinnedPointsAlone) {
    simtest::PredictedGuides p = hangingGuide();
    GuideSolver::Impl& s = p.solver.impl();
    GuideScratch& scratch = p.scratch[0];
    // The per-point values are used only with this switch on, and need an entry for each of the
    // three points.
    s.usePointParams = true;
    s.pointParams.activeInverseMass.assign(3, 1.0f);
    // An inverse mass of 0 marks the point as pinned.
    s.pointParams.activeInverseMass[2] = 0.0f;
    s.pointParams.stretchFactor.assign(3, 1.0f);
    StepColliders colliders;
    colliders.colliders.push_back(planeCollider(p.step));
    colliders.frictionFactors.push_back(1.0f);
    const Vec3f start = s.positions[2];
    // This point lies under the plane and 0.61 from its neighbour instead of 0.4, so both the
    // collider and the length projection would move it if it were free.
    const Vec3f below{0.5f, -0.01f, 0.5f};
    scratch.predicted[2] = below;
    finishGuide(s, p.step, colliders, scratch, false);
    EXPECT_EQ(s.positions[2], below);
    // A pinned point still gets a velocity from its own movement, here -0.21 / dt in y.
    expectNear(s.velocities[2], (below - start) / p.step.dt, 1e-4f);
}

TEST(moveColliders, InterpolatesAndEndsOnTheCurrentCollider) {
    simtest::PredictedGuides p = hangingGuide();
    const auto previous = flatScalp();
    // Raising the mesh by exactly 1 makes each point's height equal to the fraction of the step.
    std::vector<Vec3f> raised = previous->points();
    for (Vec3f& v : raised)
        v.y += 1.0f;
    const auto current = std::make_shared<const ScalpMesh>(previous->withPoints(raised));
    StepColliders colliders;
    colliders.colliders.push_back(planeCollider(p.step));
    colliders.frictionFactors.push_back(0.0f);
    const MeshCollider currentCollider(current, p.step.collisionOffset, p.step.collisionReach,
                                       p.step.collisionBand, stepColliderOptions());
    colliders.moving.push_back({0, previous, current, currentCollider});

    moveColliders(colliders, p.step, 0.25f);
    // Checked before the loop below reads through the mesh.
    ASSERT_TRUE(colliders.colliders[0].mesh);
    for (const Vec3f& v : colliders.colliders[0].mesh->points())
        EXPECT_FLOAT_EQ(v.y, 0.25f);

    // At the end of the step the ready-made current collider is taken over, with the same mesh,
    // field and rest pose objects, rather than an interpolated copy.
    moveColliders(colliders, p.step, 1.0f);
    EXPECT_EQ(colliders.colliders[0].mesh, current);
    EXPECT_EQ(colliders.colliders[0].field, currentCollider.field);
    EXPECT_EQ(colliders.colliders[0].restPose, currentCollider.restPose);
}

} // namespace
} // namespace velloran

namespace velloran {
namespace {

TEST(finishGuide, AGuideWithARestRootFrameMeetsOnlyTheRestScalp) {
    // A strip of three unit squares along x whose far corner is raised, away from the root's
    // triangle; in its rest pose the strip is flat.
    std::vector<Vec3f> flat;
    std::vector<ScalpMesh::Triangle> triangles;
    // Point (i, j) gets index 2 * i + j, so index 7 is the corner at x = 3, z = 1.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 1; ++j)
            flat.push_back({static_cast<float>(i), 0.0f, static_cast<float>(j)});
    for (int i = 0; i < 3; ++i) {
        triangles.push_back({2 * i, 2 * i + 1, 2 * i + 2});
        triangles.push_back({2 * i + 2, 2 * i + 1, 2 * i + 3});
    }
    std::vector<Vec3f> raised = flat;
    // Only the last triangle (6, 5, 7) uses this corner, so the rest of the strip stays flat.
    raised[7].y = 1.0f;
    auto deformed = std::make_shared<ScalpMesh>(raised, triangles);
    deformed->setRestPoints(flat);
    const std::shared_ptr<const ScalpMesh> scalp = deformed;
    // At the tip the raised surface is at 2.9 + 0.9 - 3 = 0.8, so y = 0.3 is 0.5 below it, yet
    // above the flat rest shape.
    const std::vector<Vec3f> points{{0.25f, 0.0f, 0.25f}, {0.25f, 0.3f, 0.25f}, {2.9f, 0.3f, 0.9f}};
    auto guides = guidesThrough({points, points});
    // Only the first guide gets a root on a triangle, and so a rest root frame; its points equal
    // the second guide's.
    guides->guides[0].root = {0, 0.25f, 0.25f};
    simtest::PredictedGuides p = simtest::predictAll(stillSettings(), guides, scalp);
    GuideSolver::Impl& s = p.solver.impl();
    ASSERT_EQ(s.hasRestRootFrame, (std::vector<uint8_t>{1, 0}));
    // With no length projection and no friction, only being pushed out of a collider can move the
    // tips.
    p.step.stretchFactor = 0.0f;
    p.step.frictionFactor = 0.0f;
    const StepColliders colliders = buildStepColliders(s, simtest::inputsOf(guides, scalp), p.step);
    ASSERT_TRUE(colliders.restScalp.mesh);
    for (std::size_t g = 0; g < 2; ++g) {
        GuideScratch& scratch = p.scratch[g];
        // Both guides start from the same predicted points, so a difference in the result comes
        // from the scalp each one meets.
        std::copy(points.begin(), points.end(), scratch.predicted.begin());
        finishGuide(s, p.step, colliders, scratch, false);
    }
    // Above the flat rest scalp the first guide's tip stays; the second is pushed out of the
    // raised corner, whose surface lies at y = x + z - 3.
    expectNear(s.positions[2], points[2], 1e-5f);
    // Positions of all guides lie in one array, three per guide here, so index 5 is the second
    // guide's tip.
    const Vec3f pushed = s.positions[5];
    EXPECT_GT(length(pushed - points[2]), 0.1f);
    EXPECT_GT(pushed.y, pushed.x + pushed.z - 3.0f);
}

} // namespace
} // namespace velloran
