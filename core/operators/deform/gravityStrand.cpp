/*
 * Bends a strand toward gravity, segment by segment from root to tip. Each original segment is
 * first carried by the rotation gathered so far, then turned part of the remaining way to the
 * gravity direction, and that turn is added to the gathered rotation so that later segments
 * inherit it. Strength, stiffness and the length still hanging below set the size of each turn.
 * The root and the segment lengths are kept.
 */
#include "operators/deform/gravityStrand.h"

#include "fields/VectorField.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "strands/Ramp.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

// A unit rotation, w first.
struct Quat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static Quat fromAxisAngle(const Vec3f& axis, float angle) {
        const float s = std::sin(0.5f * angle);
        return {std::cos(0.5f * angle), axis.x * s, axis.y * s, axis.z * s};
    }

    Vec3f rotate(const Vec3f& v) const {
        // This short form of the quaternion product holds only at unit length, hence the
        // normalising in compose.
        const Vec3f r{x, y, z};
        const Vec3f rv = cross(r, v);
        return v + rv * (2.0f * w) + cross(r, rv) * 2.0f;
    }

    // a applied first, then b; normalised.
    static Quat compose(const Quat& a, const Quat& b) {
        Quat q{b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z,
               b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
               b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
               b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w};
        const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        if (len > 0.0f)
            q = {q.w / len, q.x / len, q.y / len, q.z / len};
        return q;
    }
};

Vec3f gravityAt(const GravitySettings& gravity, const StrandSet& strands, uint64_t s) {
    Vec3f g = gravity.direction.atStrand(gravity.input, s);
    const StrandRoot& root = strands.roots.get()[s];
    if (gravity.useColorSet && root.face >= 0 &&
        static_cast<uint64_t>(root.face) < gravity.scalp->triangles().size()) {
        const ScalpMesh::Color c = gravity.scalp->colorAt(gravity.colorSet, root);
        // Maps channels from 0..1 to -1..1. Mid grey (0.5, 0.5, 0.5) becomes the zero vector,
        // which keeps the field's direction.
        const Vec3f painted{2.0f * c[0] - 1.0f, 2.0f * c[1] - 1.0f, 2.0f * c[2] - 1.0f};
        if (length(painted) > 0.001f)
            g = painted;
    }
    return g;
}

} // namespace

void gravityStrand(const GravitySettings& gravity, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    if (n < 2)
        return;
    const float weight = gravity.strength.atStrand(gravity.input, s);
    if (!(weight > 0.0f))
        return;
    Vec3f g = gravityAt(gravity, strands, s);
    if (length(g) < 1e-6f)
        return;
    g = normalized(g);

    Vec3f* p = strands.mutableStrandPoints(s);
    // The segments as they were before the strand bent.
    thread_local std::vector<Vec3f> segments;
    // The buffer only grows, so entries past n - 1 may belong to an earlier strand and must not be
    // read.
    if (segments.size() < n - 1)
        segments.resize(n - 1);
    float L = 0.0f;
    for (uint64_t k = 0; k + 1 < n; ++k) {
        segments[k] = p[k + 1] - p[k];
        L += length(segments[k]);
    }
    if (!(L > 0.0f))
        return;

    Quat Q;
    float m = 0.0f;
    for (uint64_t k = 0; k + 1 < n; ++k) {
        const float B = length(segments[k]);
        if (B == 0.0f) {
            // A zero-length segment has no direction to turn, but its end must still follow the
            // moved point before it.
            p[k + 1] = p[k];
            continue;
        }
        const Vec3f d = Q.rotate(segments[k] / B);
        const float stiff =
            std::clamp(gravity.stiffness * gravity.stiffnessProfile.evaluate(m / L), 0.0f, 1.0f);
        const float below = std::max(0.0f, L - (m + 0.5f * B));
        // The share of the angle left unturned. With weight 1, no stiffness and ten equal
        // segments, the first has below / L = 0.95 and B / L = 0.1, so e = exp(-0.76), about 0.47,
        // and it turns 53% of the way.
        const float e = std::exp(-8.0f * weight * (1.0f - stiff) * (below / L) * (B / L));
        const float c = std::clamp(dot(d, g), -1.0f, 1.0f);
        const Vec3f x = cross(d, g);
        const float sine = length(x);
        // The sine and cosine together keep the angle accurate near 0 and 180 degrees. A segment
        // pointing straight against gravity has no cross product, so it turns about any
        // perpendicular.
        const float theta = std::atan2(sine, c) * (1.0f - e);
        const Vec3f axis = sine > 1e-6f ? x / sine : anyPerpendicular(d);
        const Quat R = theta > 0.0f ? Quat::fromAxisAngle(axis, theta) : Quat{};
        p[k + 1] = p[k] + R.rotate(d) * B;
        Q = Quat::compose(Q, R);
        m += B;
    }
}

} // namespace velloran
