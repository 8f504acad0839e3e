/*
 * Turns a whole strand about its root by a single rotation, so its shape and segment lengths are
 * kept. The present heading is the strand's first usable direction; the wanted one is built in the
 * root frame from inclination and roll, each with an optional random offset. The shortest turn
 * between the two is then scaled by the strength.
 */
#include "operators/deform/aimStrand.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/deform/AxisTurn.h"
#include "operators/deform/RootFrame.h"
#include "operators/deform/strandRandom.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Nine digits of pi / 180 in double: the aim headings have always been turned with this value.
constexpr double kRadiansPerDegreeDouble = 0.017453292;
constexpr uint64_t kDirectionSalt = 0xd12ec7;

// The heading at inclination `inc` from the normal and roll `r` from u, both in degrees.
Vec3f aimTarget(const RootFrame& frame, float inc, float r) {
    // Inclination 0 gives the normal whatever the roll; inclination 90 gives u at roll 0 and
    // across at roll 90.
    const double i = static_cast<double>(inc) * kRadiansPerDegreeDouble;
    const double o = static_cast<double>(r) * kRadiansPerDegreeDouble;
    const float sinI = static_cast<float>(std::sin(i));
    return frame.normal * static_cast<float>(std::cos(i)) +
           (frame.u * static_cast<float>(std::cos(o)) +
            frame.across * static_cast<float>(std::sin(o))) *
               sinI;
}

} // namespace

void aimStrand(const AimSettings& aim, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    if (n < 2 || !aim.scalp)
        return;
    const StrandRoot& root = strands.roots.get()[s];
    if (root.face < 0 || static_cast<uint64_t>(root.face) >= aim.scalp->triangles().size())
        return;
    // Capped at 1 so that the turn cannot overshoot the target; zero or less leaves the strand
    // alone.
    const float b = std::min(aim.strength.atStrand(aim.input, s), 1.0f);
    if (!(b > 0.0f))
        return;
    Vec3f* p = strands.mutableStrandPoints(s);
    const Vec3f P = firstSegmentDirection(p, n);
    if (length(P) == 0.0f)
        return;
    float inc = aim.inclination.atStrand(aim.input, s);
    float r = aim.roll.atStrand(aim.input, s);
    const uint64_t id = strands.ids.get()[s];
    // The offset is keyed by the strand's id, not its index, and the last argument tells the
    // inclination draw from the roll draw.
    if (aim.inclinationRandom > 0.0f)
        inc += strandRandom(id, aim.seed, kDirectionSalt, 0) * aim.inclinationRandom;
    if (aim.rollRandom > 0.0f)
        r += strandRandom(id, aim.seed, kDirectionSalt, 1) * aim.rollRandom;
    const RootFrame frame = rootFrame(aim.scalp, root, p, n, aim.direction, aim.useUv);
    const Vec3f T = aimTarget(frame, inc, r);
    // Rounding can carry the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float c = std::clamp(dot(P, T), -1.0f, 1.0f);
    Vec3f axis = cross(P, T);
    // The headings agree or are opposite. Agreeing needs no turn; opposite ones define no axis, so
    // any perpendicular will do for the half turn.
    if (length(axis) < 1e-6f) {
        if (c > 0.0f)
            return;
        axis = anyPerpendicular(P);
    }
    axis = normalized(axis);
    // Headings 60 degrees apart at strength 0.5 turn by 30 degrees.
    const float theta = static_cast<float>(std::acos(static_cast<double>(c))) * b;
    const AxisTurn turn(axis, theta);
    const Vec3f p0 = p[0];
    for (uint64_t k = 1; k < n; ++k)
        p[k] = p0 + turn.apply(p[k] - p0);
}

} // namespace velloran
