/*
 * Turns one guide's predicted points into its new state: lengths are projected from root to tip,
 * collisions push points out with friction, and velocities follow from the change of position. It
 * works on the scratch that predictGuide filled, while the state still holds the positions at the
 * start of the substep. Friction and velocity both need those old positions, so they are
 * overwritten only at the end. The length projection also gathers its moves in the scratch's
 * corrections, which the velocity step uses.
 */
#include "simulation/finishGuide.h"

#include "simulation/StepColliders.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"

#include <algorithm>

namespace velloran {

namespace {

// The hints of the calling thread: one for the scalp and one per collider, each with the copy
// taken before the first point that was hit.
struct CollisionHints {
    CollisionHint scalp;
    CollisionHint savedScalp;
    std::vector<CollisionHint> colliders;
    std::vector<CollisionHint> savedColliders;
};

// The collider hints start empty for each guide. Their saved copies are only resized, because
// collideWithFriction fills them before the first point it tests. The scalp hint is left to
// collideGuide. The next call on the same thread reuses the returned object.
CollisionHints& threadCollisionHints(std::size_t colliderCount) {
    thread_local CollisionHints hints;
    hints.colliders.assign(colliderCount, CollisionHint{});
    hints.savedColliders.resize(colliderCount);
    return hints;
}

// What the collision passes of one guide share. The hints are held by reference, so the const
// methods still update them from point to point.
struct GuideCollision {
    const GuideSolver::Impl& state;
    const StepConstants& step;
    const StepColliders& colliders;
    const GuideScratch& scratch;
    CollisionHints& hints;
    float offset;
    float reach;
    float band;
    bool restPose;
    SolverRootFrame restFrame;

    // Pushes p out of the scalp (through the rest pose when the guide has a rest root frame):
    // true when it moved.
    bool pushOutOfScalp(Vec3f& p) const {
        if (restPose) {
            const SolverRootFrame& e = scratch.endFrame;
            // Carries p from the root's frame at the end of the substep into its rest frame, to
            // collide with the undeformed scalp. With equal rotations, an end frame at (5, 0, 0)
            // and a rest frame at the origin, p = (5, 0, 1) becomes q = (0, 0, 1). The inverse
            // mapping below brings the pushed point back.
            Vec3f q =
                restFrame.position + rotate(restFrame.rotation * conj(e.rotation), p - e.position);
            if (!colliders.restScalp.pushOut(q, offset, reach, band, hints.scalp))
                return false;
            p = e.position + rotate(e.rotation * conj(restFrame.rotation), q - restFrame.position);
            return true;
        }
        return colliders.scalp.mesh && colliders.scalp.pushOut(p, offset, reach, band, hints.scalp);
    }

    // The friction factor of the strongest collider that moved p, -1 when none did.
    float pushOut(Vec3f& p) const {
        // Each collider sees p as the ones before it left it. Factors of 0.3 from the scalp and
        // 0.5 from a collider give 0.5.
        float friction = pushOutOfScalp(p) ? step.frictionFactor : -1.0f;
        for (std::size_t j = 0; j < colliders.colliders.size(); ++j)
            if (colliders.colliders[j].pushOut(p, offset, reach, band, hints.colliders[j]))
                friction = std::max(friction, colliders.frictionFactors[j]);
        return friction;
    }
};

// predictGuide puts such a point on its kinematic target, and the length and collision passes
// leave it there.
bool isPinned(const GuideSolver::Impl& s, std::size_t point) {
    return s.usePointParams && s.pointParams.activeInverseMass[point] == 0.0f;
}

float stretchFactorAt(const GuideSolver::Impl& s, const StepConstants& step, std::size_t point) {
    return s.usePointParams ? s.pointParams.stretchFactor[point] : step.stretchFactor;
}

// Moves P[k] toward its rest length from P[k - 1], adding the move to corrections[k]. A
// (numerically) zero-length segment grows along its frame axis only when `extendZero`.
void projectLength(const GuideSolver::Impl& s, const StepConstants& step, GuideScratch& scratch,
                   std::size_t k, bool extendZero) {
    // Only P[k] moves, so P[k - 1] must be final before this call; hence the loops from root to
    // tip.
    const std::size_t point = scratch.firstPoint + k;
    Vec3f* P = scratch.predicted.data();
    const Vec3f segment = P[k] - P[k - 1];
    const float L = length(segment);
    const float R = s.currentRest.restLengths[point];
    Vec3f target;
    if (L > 1e-12f)
        target = P[k - 1] + segment * (R / L);
    else if (extendZero)
        target = P[k - 1] + rotate(s.pointFrames[point], Vec3f{0.0f, 0.0f, R});
    else
        return;
    // With P[k - 1] at 0, P[k] at 3, a rest length of 2 and a stretch factor of 0.5, the target is
    // 2, the correction -0.5 and the point ends at 2.5.
    const Vec3f correction = (target - P[k]) * stretchFactorAt(s, step, point);
    scratch.corrections[k] += correction;
    P[k] += correction;
}

// The first pass with friction; returns the first point that moved, 0 when none did.
std::size_t collideWithFriction(const GuideCollision& c, GuideScratch& scratch) {
    const GuideSolver::Impl& s = c.state;
    std::size_t firstMoved = 0;
    for (std::size_t k = 1; k < scratch.pointCount; ++k) {
        const std::size_t point = scratch.firstPoint + k;
        if (isPinned(s, point))
            continue;
        // Until a point moves, the hints are saved before each test, so that recollide can start
        // from the ones the first moved point started with.
        if (firstMoved == 0) {
            c.hints.savedScalp = c.hints.scalp;
            std::copy(c.hints.colliders.begin(), c.hints.colliders.end(),
                      c.hints.savedColliders.begin());
        }
        Vec3f& p = scratch.predicted[k];
        const Vec3f before = p;
        float friction = c.pushOut(p);
        if (p == before)
            continue;
        const Vec3f push = p - before;
        const float pushLength = length(push);
        const Vec3f normal = pushLength > 0.0f ? push / pushLength : Vec3f{};
        const Vec3f motion = p - s.positions[point];
        // The motion since the start of the substep, push included, without its part along the
        // push. For a motion of (3, 0, 1), a normal of (0, 0, 1) and a friction of 0.5, the point
        // is drawn back by (1.5, 0, 0).
        const Vec3f tangential = motion - normal * dot(motion, normal);
        // A point that moved without a reported hit takes the scalp's factor, since -1 would
        // lengthen the slide instead of shortening it.
        if (friction < 0.0f)
            friction = c.step.frictionFactor;
        p -= tangential * friction;
        if (firstMoved == 0)
            firstMoved = k;
    }
    return firstMoved;
}

// The second pass from the first point hit: lengths again, then collisions without friction.
void recollide(const GuideCollision& c, GuideScratch& scratch, std::size_t first) {
    // Pushes and friction have changed the segment lengths, so they are projected once more,
    // adding to the same corrections. Segments of zero length stay as they are here.
    const GuideSolver::Impl& s = c.state;
    for (std::size_t k = first; k < scratch.pointCount; ++k)
        if (!isPinned(s, scratch.firstPoint + k))
            projectLength(s, c.step, scratch, k, false);
    // In the rest pose the scalp hint carries on from the first pass; only the collider hints are
    // rewound.
    if (!c.restPose)
        c.hints.scalp = c.hints.savedScalp;
    std::copy(c.hints.savedColliders.begin(), c.hints.savedColliders.end(),
              c.hints.colliders.begin());
    for (std::size_t k = first; k < scratch.pointCount; ++k)
        if (!isPinned(s, scratch.firstPoint + k))
            c.pushOut(scratch.predicted[k]);
}

void collideGuide(GuideSolver::Impl& s, const StepConstants& step, const StepColliders& colliders,
                  GuideScratch& scratch) {
    const std::size_t guide = scratch.guide;
    const float o = step.collisionOffset;
    // Half the guide's length, but at least twice the offset: a length of 10 with an offset of 0.1
    // gives a reach of 5 and a band just above 5.005.
    const float reach = std::max(s.guideLengths[guide] * 0.5f, 2.0f * o);
    const float band = std::max(reach, o) * 1.001f + 0.000001f;
    // The size check comes before the index, because the rest frames may not have been built for
    // these guides.
    const bool restPose = colliders.restScalp.mesh &&
                          s.hasRestRootFrame.size() == s.guideIds.size() &&
                          s.hasRestRootFrame[guide] != 0;
    CollisionHints& hints = threadCollisionHints(colliders.colliders.size());
    hints.scalp = restPose || !colliders.scalp.mesh
                      ? CollisionHint{}
                      : colliders.scalp.nearestCorner(s.rootLocations[guide], scratch.predicted[0]);
    const GuideCollision collision{
        s, step,  colliders, scratch,  hints,
        o, reach, band,      restPose, restPose ? s.restRootFrames[guide] : SolverRootFrame{}};
    const std::size_t firstMoved = collideWithFriction(collision, scratch);
    if (firstMoved != 0)
        recollide(collision, scratch, firstMoved);
}

} // namespace

void finishGuide(GuideSolver::Impl& state, const StepConstants& step,
                 const StepColliders& colliders, GuideScratch& scratch, bool frameEnd) {
    GuideSolver::Impl& s = state;
    const std::size_t n = scratch.pointCount;
    const std::size_t first = scratch.firstPoint;
    for (std::size_t k = 1; k < n; ++k)
        if (!isPinned(s, first + k))
            projectLength(s, step, scratch, k, true);
    if (!colliders.empty())
        collideGuide(s, step, colliders, scratch);

    const float dt = step.dt;
    const Vec3f* P = scratch.predicted.data();
    // s.positions must still hold the old positions here, so the copy back follows this loop. The
    // root's velocity is not written.
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t point = first + k;
        Vec3f v = (P[k] - s.positions[point]) / dt;
        // Takes back 0.9 of the next point's correction as velocity: a correction of 0.1 with dt =
        // 0.01 lowers v by 9. At the tip, k + 1 is the extra entry, which stays zero.
        if (!isPinned(s, point))
            v -= scratch.corrections[k + 1] * (0.9f / dt);
        s.velocities[point] = v;
    }
    std::copy(P, P + n, s.positions.begin() + static_cast<std::ptrdiff_t>(first));
    if (frameEnd && s.pointParams.partialStrength)
        std::copy(scratch.targets.begin(), scratch.targets.begin() + static_cast<std::ptrdiff_t>(n),
                  s.frameTargets.begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace velloran
