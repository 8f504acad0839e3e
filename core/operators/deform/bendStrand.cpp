/*
 * Bends a strand by turning each of its original segments about one fixed axis, perpendicular to
 * both the root-to-tip chord and the target direction. The signed angle is scaled down per strand
 * by the randomness, limited by the angle between chord and target, and weighted by the point's
 * place along the strand. Points are rebuilt from the root outward, each segment starting at the
 * moved end of the one before.
 */
#include "operators/deform/bendStrand.h"

#include "fields/VectorField.h"
#include "graph/ScalarField.h"
#include "operators/deform/AxisTurn.h"
#include "operators/deform/RootFrame.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

constexpr uint64_t kBendSalt = 0xbe4d;

// The target direction at the root; zero when there is none to bend toward.
Vec3f bendTarget(const BendSettings& bend, const RootFrame& frame, const Vec3f& d) {
    switch (bend.target) {
    case BendTarget::normal:
        return frame.normal;
    case BendTarget::tangent:
        return frame.u;
    case BendTarget::direction:
        break;
    }
    const Vec3f laid = frame.onScalp ? d - frame.normal * dot(frame.normal, d) : d;
    // Measured against d's own length, so the test does not depend on its scale. A zero d, or one
    // running along the normal, gives no target.
    if (!(length(laid) > 1e-6f * length(d)))
        return {};
    return normalized(laid);
}

// The share of the full angle point i of J + 1 turns by.
float bendWeight(uint64_t i, uint64_t J, float start, float end) {
    const float t = static_cast<float>(i) / static_cast<float>(J);
    // With start 0.25 and end 0.75 the middle point turns by half the angle. When end is not past
    // start the ramp becomes a step at start, which also avoids dividing by zero.
    if (end > start)
        return std::clamp((t - start) / (end - start), 0.0f, 1.0f);
    return t >= start ? 1.0f : 0.0f;
}

} // namespace

void bendStrand(const BendSettings& bend, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    if (n < 2)
        return;
    float a = bend.angle.atStrand(bend.input, s);
    if (bend.randomness > 0.0f) {
        const uint64_t id = strands.ids.get()[s];
        a *= 1.0f - unitFloat(hashCombine(id, bend.seed ^ kBendSalt)) * bend.randomness;
    }
    if (a == 0.0f)
        return;
    const Vec3f d = bend.direction.atStrand(bend.input, s);
    const Vec3f* p = strands.strandPoints(s);
    const Vec3f chord = normalized(p[n - 1] - p[0]);
    if (length(chord) < 0.5f)
        return;
    const RootFrame frame = rootFrame(bend.scalp, strands.roots.get()[s], p, n, d, true);
    const Vec3f target = bendTarget(bend, frame, d);
    if (length(target) < 0.5f)
        return;
    Vec3f axis = cross(chord, target);
    const float c = dot(chord, target);
    if (length(axis) < 1e-5f) {
        // Along or against the target: only a strand standing on the normal can bend, down.
        if (bend.target != BendTarget::normal || c < 0.0f)
            return;
        // The cross product gives no axis here. A negative turn about across tips the normal
        // toward u, so the angle's sign is dropped.
        axis = frame.across;
        a = -std::fabs(a);
    }
    axis = normalized(axis);
    const float E = static_cast<float>(std::acos(static_cast<double>(std::clamp(c, -1.0f, 1.0f)))) /
                    kRadiansPerDegree;
    // Positive angles close in on the target and stop at it, negative ones lead away. For a chord
    // 30 degrees from the normal the range is -60 to 30, with -60 on the tangent plane; for
    // another target at 30 degrees it is -150 to 30, ending directly opposite.
    const float F = bend.target == BendTarget::normal ? std::min(E - 90.0f, 0.0f) : E - 180.0f;
    const float used = a > E ? E : (a < F ? F : a);
    if (used == 0.0f)
        return;

    Vec3f* q = strands.mutableStrandPoints(s);
    // Holds the previous point's original position, since q is overwritten along the way and the
    // next segment must be measured on the unbent strand.
    Vec3f before = q[0];
    // Points before the start and past the end share one angle: turned without new trigonometry.
    AxisTurn turn;
    float turnAngle = 0.0f;
    for (uint64_t i = 1; i < n; ++i) {
        const Vec3f original = q[i];
        const Vec3f g = original - before;
        const float theta = used * kRadiansPerDegree * bendWeight(i, n - 1, bend.start, bend.end);
        if (theta != turnAngle) {
            turn = AxisTurn(axis, theta);
            turnAngle = theta;
        }
        q[i] = q[i - 1] + (theta == 0.0f ? g : turn.apply(g));
        before = original;
    }
}

} // namespace velloran
