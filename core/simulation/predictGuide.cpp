/*
 * Starts a guide's substep by finding the root frame at both of its ends, carrying the hair with
 * the head, integrating the forces into predicted points and filling the segment parameters for
 * the rod solve. The carry changes positions, velocities and point frames in place, so it comes
 * before the integration that reads them. Wind and water current are sampled once per guide, at
 * its root. Results go to the scratch, which finishGuide later reads; only a guide of one point
 * gets its final position here.
 */
#include "simulation/predictGuide.h"

#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/gustyWindVelocity.h"
#include "simulation/wetness.h"

#include <algorithm>

namespace velloran {

namespace {

Vec3f lerp(const Vec3f& a, const Vec3f& b, float t) { return a + (b - a) * t; }

// The groomed point carried by the root frame.
Vec3f carriedTarget(const GuideSolver::Impl& s, const SolverRootFrame& frame, std::size_t point,
                    float x1) {
    return frame.position + rotate(frame.rotation, lerp(s.previousRest.localPoints[point],
                                                        s.currentRest.localPoints[point], x1));
}

// The head's turn and shift over the substep, applied to the share the inertia leaves out.
void carryWithHead(GuideSolver::Impl& s, const SolverRootFrame& f0, const SolverRootFrame& f1,
                   std::size_t first, std::size_t n, float alpha) {
    // The rotation that leads from the frame at the start of the substep to the one at its end.
    // The root is left out of the loop, because it goes straight to its target.
    const Quat turn = normalized(f1.rotation * conj(f0.rotation));
    for (std::size_t k = 1; k < n; ++k) {
        Vec3f& x = s.positions[first + k];
        Vec3f& v = s.velocities[first + k];
        // An alpha of 1 moves the point rigidly with the head, 0.25 only a quarter of that way.
        x += (f1.position + rotate(turn, x - f0.position) - x) * alpha;
        v += (rotate(turn, v) - v) * alpha;
        Quat& q = s.pointFrames[first + k];
        Quat turned = turn * q;
        // q and -q are the same rotation. Taking the sign nearer to q keeps the blend on the short
        // way round and its length away from zero.
        if (dot(q, turned) < 0.0f)
            turned = {-turned.w, -turned.x, -turned.y, -turned.z};
        q = normalized({q.w + (turned.w - q.w) * alpha, q.x + (turned.x - q.x) * alpha,
                        q.y + (turned.y - q.y) * alpha, q.z + (turned.z - q.z) * alpha});
    }
}

// Wet hair bends more easily: the bend setting is lowered by half the wet weight when soaked.
float wetBendCompliance(const GuideSolver::Impl& s, const StepConstants& step, std::size_t p) {
    const float bend = s.usePointParams ? s.pointParams.bend[p] : s.settings.bend;
    // With a wet weight of 0.5 and a wetness of 1 the factor is 0.75, so a bend of 0.8 becomes
    // 0.6.
    const float softened = (1.0f - s.settings.wetWeight * 0.5f * s.wetness[p]) * bend;
    return stiffnessCompliance(softened) * step.complianceScale;
}

void fillSegments(const GuideSolver::Impl& s, const StepConstants& step, GuideScratch& scratch) {
    const std::size_t first = scratch.firstPoint;
    const bool perPoint = s.usePointParams;
    const PointParams& pp = s.pointParams;
    const bool bendTwist = perPoint || step.bendCompliance >= 0.0f || step.twistCompliance >= 0.0f;
    // Clears what the previous guide left, so the root's record and switched-off bend and twist
    // keep their defaults.
    scratch.segments.assign(scratch.pointCount, SegmentParams{});
    for (std::size_t k = 1; k < scratch.pointCount; ++k) {
        const std::size_t p = first + k;
        const float term = s.currentRest.inverseLengthTerms[p];
        const float restLength = s.currentRest.restLengths[p];
        // Keeps the division by l * l finite for segments of almost no length; seg.restLength
        // keeps the true value.
        const float l = std::max(restLength, 0.0001f);
        SegmentParams& seg = scratch.segments[k];
        seg.restLength = restLength;
        // The mass term uses the active inverse mass, which is 0 at a pinned point, while the
        // inertia term below uses the plain one.
        seg.inverseMass = perPoint ? pp.activeInverseMass[p] : 1.0f;
        seg.inverseInertia = 4.0f * term * (perPoint ? pp.inverseMass[p] : 1.0f);
        seg.stretchCompliance =
            (perPoint ? pp.stretchCompliance[p] : step.stretchCompliance) / (l * l);
        if (!bendTwist)
            continue;
        float b = perPoint ? pp.bendCompliance[p] : step.bendCompliance;
        // A negative compliance means off, and wetness must not switch the constraint on.
        if (b >= 0.0f && !s.wetness.empty() && s.wetness[p] > 0.0f)
            b = wetBendCompliance(s, step, p);
        const float t = perPoint ? pp.twistCompliance[p] : step.twistCompliance;
        seg.bendCompliance = b >= 0.0f ? b * term : -1.0f;
        seg.twistCompliance = t >= 0.0f ? t * term : -1.0f;
    }
}

// The velocity after gravity, wet weight, buoyancy and the pull of air (toward the wind) and
// water (toward the current), blended by how far the point is under water.
Vec3f wetVelocity(const GuideSolver::Impl& s, const StepConstants& step, const Vec3f& v,
                  const Vec3f& gravity, float airDrag, const Vec3f& wind, const Vec3f& current,
                  float submersion, float wetness) {
    const float dt = step.dt;
    // The weight of the absorbed water fades out with submersion as buoyancy fades in. It uses the
    // step's full gravity, not the `gravity` argument, which may have the groomed part removed.
    const Vec3f u0 =
        v + gravity * dt +
        step.gravityVector * (dt * s.settings.wetWeight * wetness * (1.0f - submersion)) +
        step.buoyancyVector * (dt * submersion);
    // The factor is the share of the relative velocity that remains: a speed of 10 in a wind of 2
    // with a factor of 0.75 gives 8.
    const Vec3f inAir = (u0 - wind) * airDrag + wind;
    const Vec3f inWater = (u0 - current) * step.waterDragFactor + current;
    return inAir + (inWater - inAir) * submersion;
}

} // namespace

// The array belongs to the thread, and its contents last only until the next prediction into the
// same scratch.
GuideScratch* threadGuideScratch() {
    thread_local GuideScratch scratch[4];
    return scratch;
}

bool predictGuide(GuideSolver::Impl& s, const StepConstants& step, GuideScratch& scratch,
                  std::size_t guide, float x0, float x1, double time, bool frameEnd) {
    const std::size_t first = s.guideOffsets[guide];
    const std::size_t n = s.guideOffsets[guide + 1] - first;
    scratch.guide = guide;
    scratch.firstPoint = first;
    scratch.pointCount = n;
    const SolverRootFrame& before = s.previousRest.rootFrames[guide];
    const SolverRootFrame& after = s.currentRest.rootFrames[guide];
    const SolverRootFrame f0 = lerpFrame(before, after, x0);
    const SolverRootFrame f1 = lerpFrame(before, after, x1);
    scratch.endFrame = f1;
    const bool recordTargets = frameEnd && s.pointParams.partialStrength;
    if (n == 1) {
        s.positions[first] = carriedTarget(s, f1, first, x1);
        if (recordTargets)
            s.frameTargets[first] = s.positions[first];
        return false;
    }
    if (n == 0)
        return false;
    const float alpha = step.inertiaLoss;
    if (alpha > 0.0f)
        carryWithHead(s, f0, f1, first, n, alpha);
    scratch.targets.resize(n);
    scratch.predicted.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        scratch.targets[k] = carriedTarget(s, f1, first + k, x1);
    // The extra entry lets finishGuide read corrections[k + 1] at the tip.
    scratch.corrections.assign(n + 1, Vec3f{});
    const float dt = step.dt;
    const Vec3f rootVelocity = (scratch.targets[0] - s.positions[first]) / dt;
    Vec3f gravity = step.gravityVector;
    // Removes the gravity the groom already contains, turned with the root. While the root keeps
    // its start orientation and gravity is unchanged, the two cancel and the groom does not sag.
    if (!s.restGravity.empty())
        gravity = gravity - rotate(f1.rotation, s.restGravity[guide]);
    scratch.predicted[0] = scratch.targets[0];
    Vec3f wind;
    if (step.windOn) {
        const float f = s.settings.windFrequency;
        // Shifting the sample point against the wind makes the gusts drift along it. A frequency
        // of 0.5, a speed of 4 and a time of 2 shift the noise by 4, which is 8 units in space, or
        // speed times time.
        const float travel = f * s.settings.windSpeed * static_cast<float>(time);
        wind = gustyWindVelocity(s.positions[first] * f - step.windDirection * travel,
                                 step.windDirection, s.settings.windSpeed, s.settings.windGust,
                                 step.windSeedA, step.windSeedB);
    }
    const bool wet = step.hasWetness;
    Vec3f current;
    if (wet) {
        // Must come before the loop and fillSegments, which read the submersion and wetness.
        updateWetness(s, step, scratch);
        current = waterCurrent(s, step, s.positions[first], time);
    }
    const bool perPoint = s.usePointParams;
    const PointParams& pp = s.pointParams;
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t p = first + k;
        if (perPoint && pp.activeInverseMass[p] == 0.0f) {
            scratch.predicted[k] = scratch.targets[k];
            continue;
        }
        const float damping = perPoint ? pp.dampingFactor[p] : step.dampingFactor;
        const float drag = perPoint ? pp.dragFactor[p] : step.dragFactor;
        const Vec3f u = wet ? wetVelocity(s, step, s.velocities[p], gravity, drag, wind, current,
                                          scratch.submersion[k], s.wetness[p])
                            : (s.velocities[p] + gravity * dt - wind) * drag + wind;
        // Damping acts on the velocity relative to the root, so it does not hold hair back from a
        // moving head. With a root velocity of 1, u = 3, a damping factor of 0.5 and dt = 0.01,
        // the point moves by 0.02.
        scratch.predicted[k] = s.positions[p] + (rootVelocity + (u - rootVelocity) * damping) * dt;
    }
    fillSegments(s, step, scratch);
    return true;
}

} // namespace velloran
