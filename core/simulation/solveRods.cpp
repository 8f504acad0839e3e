/*
 * Corrects predicted guide points and segment frames, up to four guides at once, by solving all
 * constraints of a guide together as one block-tridiagonal system. pack copies the guides into
 * lanes and prepare builds and factorises the system from the starting frames. Each pass then
 * measures fresh errors from root to tip, solves back from tip to root, applies the corrections
 * and pulls toward the targets; unpack writes the result back. The stages communicate only through
 * RodWorkspace and depend on this order. Index k means point k and the segment ending at it, so
 * segments start at 1.
 */
#include "simulation/solveRods.h"

#include "simulation/predictGuide.h"
#include "strands/detail/Vec3x4.h"

#include <cmath>
#include <vector>

namespace velloran {

namespace detail {

// The packed lane types sit in detail rather than the anonymous namespace because
// RodWorkspace, declared in the header, holds them.

// Four quaternions, one per lane.
struct Quat4 {
    Float4 w, x, y, z;
};

// One point's packed data: the four lanes' copies.
struct PointLanes {
    Vec3x4 position, target;
    Quat4 frame, rest;
    // safeLength is restLength raised to at least 1e-8, so it can be divided by. An inverse mass
    // or inertia of 0 makes the point or frame immovable.
    Float4 restLength, safeLength, inverseMass, inverseInertia;
    // Larger compliances are softer; a negative bend or twist compliance switches those rows off.
    Float4 stretchCompliance, bendCompliance, twistCompliance, rootFactor;
};

// The constraint of the segment ending at a point: components 0-2 stretch-shear in world axes,
// 3-5 bend-twist in the target frame's axes. Blocks are row-major 6 x 6.
struct SegmentLanes {
    // The total since pack, to which each pass adds x; the compliance terms of forwardSweep need
    // the total rather than the last change.
    Float4 lambda[6];
    // The axis and target axes come from the frames at the start of the call and stay fixed
    // through the passes, as the factor is built from them.
    Vec3x4 axis;
    Vec3x4 target[3];
    // 1 for a row in use and 0 for one switched off.
    Float4 active[6];
    Mask4 isLong;
    // The Cholesky factor of the eliminated diagonal block in the lower triangle.
    Float4 diagonal[36];
    Float4 inversePivot[6];
    // To the next segment: rows this segment's components, columns the next one's.
    Float4 coupling[36];
    // diagonal(previous)^-1 coupling(previous).
    Float4 eliminated[36];
    // y is the forward sweep's result; x is the solved change of lambda, which correct turns into
    // moves and turns.
    Float4 y[6];
    Float4 x[6];
};

} // namespace detail

using detail::broadcast;
using detail::Float4;
using detail::Mask4;
using detail::select;
using detail::Vec3x4;

namespace {

detail::Quat4 gatherQuat(const Quat* q[4], std::size_t k) {
    return {detail::lanes(q[0][k].w, q[1][k].w, q[2][k].w, q[3][k].w),
            detail::lanes(q[0][k].x, q[1][k].x, q[2][k].x, q[3][k].x),
            detail::lanes(q[0][k].y, q[1][k].y, q[2][k].y, q[3][k].y),
            detail::lanes(q[0][k].z, q[1][k].z, q[2][k].z, q[3][k].z)};
}

detail::Quat4 mul(const detail::Quat4& a, const detail::Quat4& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// This is the inverse only for a unit quaternion, which the normalised target frame in
// bendTwistError is.
detail::Quat4 conj(const detail::Quat4& q) {
    const Float4 zero = broadcast(0.0f);
    return {q.w, zero - q.x, zero - q.y, zero - q.z};
}

// The identity where the length is 0, as the scalar normalisation gives.
detail::Quat4 normalize(const detail::Quat4& q) {
    const Float4 len = detail::sqrt4(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    const Mask4 positive = len > broadcast(0.0f);
    const Float4 zero = broadcast(0.0f);
    // Both choices are computed in every lane, so a lane of length 0 does divide by 0 and select
    // discards the outcome.
    return {select(positive, q.w / len, broadcast(1.0f)), select(positive, q.x / len, zero),
            select(positive, q.y / len, zero), select(positive, q.z / len, zero)};
}

// The frame's z axis.
Vec3x4 zAxis(const detail::Quat4& q) {
    const Float4 two = broadcast(2.0f);
    return {two * (q.x * q.z + q.w * q.y), two * (q.y * q.z - q.w * q.x),
            broadcast(1.0f) - two * (q.x * q.x + q.y * q.y)};
}

// The columns of the rotation matrix.
void axes(const detail::Quat4& q, Vec3x4 m[3]) {
    const Float4 one = broadcast(1.0f);
    const Float4 two = broadcast(2.0f);
    m[0] = {one - two * (q.y * q.y + q.z * q.z), two * (q.x * q.y + q.w * q.z),
            two * (q.x * q.z - q.w * q.y)};
    m[1] = {two * (q.x * q.y - q.w * q.z), one - two * (q.x * q.x + q.z * q.z),
            two * (q.y * q.z + q.w * q.x)};
    m[2] = zAxis(q);
}

Vec3x4 dividedBy(const Vec3x4& v, Float4 d) { return {v.x / d, v.y / d, v.z / d}; }

Float4 component(const Vec3x4& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }

// f(a, b) of each lane where `needed` has a lane set; only then is the scalar library called.
template <class F>
Float4 laneWise(Mask4 needed, Float4 a, Float4 b, F f) {
    // Once one lane needs f, it runs on all four, so f must accept the values of the other lanes
    // and the caller must select the lanes it wants.
    if (detail::maskBits(needed) == 0)
        return broadcast(0.0f);
    float av[4], bv[4], out[4];
    detail::store4(av, a);
    detail::store4(bv, b);
    for (int l = 0; l < 4; ++l)
        out[l] = f(av[l], bv[l]);
    return detail::load4(out);
}

// Cholesky factorisation in place, one matrix per lane. Only the lower triangle is read and
// overwritten; the upper one keeps its old entries, which substitute never reads.
void factorize(Float4* a, Float4* inversePivot) {
    for (int j = 0; j < 6; ++j) {
        Float4 s = a[j * 6 + j];
        for (int m = 0; m < j; ++m)
            s = s - a[j * 6 + m] * a[j * 6 + m];
        // The floor keeps the square root real and the pivot above 0 when rounding leaves a nearly
        // singular block with a zero or negative remainder.
        s = select(s < broadcast(1e-30f), broadcast(1e-30f), s);
        const Float4 pivot = detail::sqrt4(s);
        a[j * 6 + j] = pivot;
        inversePivot[j] = broadcast(1.0f) / pivot;
        for (int i = j + 1; i < 6; ++i) {
            Float4 t = a[i * 6 + j];
            for (int m = 0; m < j; ++m)
                t = t - a[i * 6 + m] * a[j * 6 + m];
            a[i * 6 + j] = t / pivot;
        }
    }
}

// x = (L L^T)^-1 b with the factor of `factorize`; x may be b.
void substitute(const Float4* l, const Float4* inversePivot, const Float4* b, Float4* x) {
    // The forward half writes to z and has read all of b before x is first written, which is what
    // lets x and b be the same array.
    Float4 z[6];
    for (int i = 0; i < 6; ++i) {
        Float4 t = b[i];
        for (int m = 0; m < i; ++m)
            t = t - l[i * 6 + m] * z[m];
        z[i] = t * inversePivot[i];
    }
    for (int i = 5; i >= 0; --i) {
        Float4 t = z[i];
        for (int m = i + 1; m < 6; ++m)
            t = t - l[m * 6 + i] * x[m];
        x[i] = t * inversePivot[i];
    }
}

// The frame a segment would have if it kept its rest rotation exactly. The rest rotation is
// expressed in the previous segment's own axes, so it multiplies on the right.
detail::Quat4 targetFrame(const detail::Quat4& previous, const detail::Quat4& rest) {
    return normalize(mul(previous, rest));
}

} // namespace

// pack grows both vectors together and tests only the size of points, so they must keep equal
// lengths. Entries past the current guide's n are left over from longer guides.
struct RodWorkspace {
    std::vector<detail::PointLanes> points;
    std::vector<detail::SegmentLanes> segments;
    detail::Quat4 rootRotation;
};

RodWorkspace& threadRodWorkspace() {
    thread_local RodWorkspace workspace;
    return workspace;
}

namespace {

// Transposes the guides into lanes and resets the multipliers. Lanes beyond count repeat guide 0,
// so with count 3 the fourth lane solves guide 0 again on ordinary numbers and unpack ignores it.
void pack(std::size_t n, const RodLane* lanes, std::size_t count, RodWorkspace& ws) {
    const RodLane* lane[4];
    for (std::size_t l = 0; l < 4; ++l)
        lane[l] = &lanes[l < count ? l : 0];
    if (ws.points.size() < n) {
        ws.points.resize(n);
        ws.segments.resize(n);
    }
    const Quat* frames[4] = {lane[0]->frames, lane[1]->frames, lane[2]->frames, lane[3]->frames};
    const Quat* rests[4] = {lane[0]->restRotations, lane[1]->restRotations, lane[2]->restRotations,
                            lane[3]->restRotations};
    const Quat roots[4] = {lane[0]->rootRotation, lane[1]->rootRotation, lane[2]->rootRotation,
                           lane[3]->rootRotation};
    // gatherQuat reads entry k of four arrays, so each root rotation is passed as an array of one
    // and read at 0.
    const Quat* rootPointers[4] = {&roots[0], &roots[1], &roots[2], &roots[3]};
    ws.rootRotation = gatherQuat(rootPointers, 0);
    for (std::size_t k = 0; k < n; ++k) {
        detail::PointLanes& p = ws.points[k];
        p.position = detail::gather(lane[0]->positions[k], lane[1]->positions[k],
                                    lane[2]->positions[k], lane[3]->positions[k]);
        p.target = detail::gather(lane[0]->targets[k], lane[1]->targets[k], lane[2]->targets[k],
                                  lane[3]->targets[k]);
        p.frame = gatherQuat(frames, k);
        p.rest = gatherQuat(rests, k);
        const auto field = [&](auto member) {
            return detail::lanes(lane[0]->segments[k].*member, lane[1]->segments[k].*member,
                                 lane[2]->segments[k].*member, lane[3]->segments[k].*member);
        };
        p.restLength = field(&SegmentParams::restLength);
        p.safeLength = detail::max4(p.restLength, broadcast(1e-8f));
        // The root point and the root's rotation never move.
        p.inverseMass = k == 0 ? broadcast(0.0f) : field(&SegmentParams::inverseMass);
        p.inverseInertia = k == 0 ? broadcast(0.0f) : field(&SegmentParams::inverseInertia);
        p.stretchCompliance = field(&SegmentParams::stretchCompliance);
        p.bendCompliance = field(&SegmentParams::bendCompliance);
        p.twistCompliance = field(&SegmentParams::twistCompliance);
        p.rootFactor = detail::lanes(lane[0]->rootFactor[k], lane[1]->rootFactor[k],
                                     lane[2]->rootFactor[k], lane[3]->rootFactor[k]);
        // The workspace still holds the multipliers of the last solve, and this one has to start
        // from none.
        for (Float4& l : ws.segments[k].lambda)
            l = broadcast(0.0f);
    }
}

// Builds the 6 x 6 block that a segment's own constraints form: each entry is the effect of one
// component's multiplier on another component's error, through the two end points and the two
// frames.
void diagonalBlock(const detail::PointLanes& before, const detail::PointLanes& p,
                   detail::SegmentLanes& s) {
    Float4* a = s.diagonal;
    const Float4 zero = broadcast(0.0f);
    const Float4 r = p.inverseInertia;
    // Moving the end points acts equally in all directions: inverse masses 1 and 1 with length 0.5
    // give 2 / 0.25 = 8. Turning the frame adds r across the axis, and the 1e-4 share matches
    // regularise in forwardSweep.
    const Float4 shear = (before.inverseMass + p.inverseMass) / (p.safeLength * p.safeLength) +
                         broadcast(1e-4f) * r + r;
    // Turning a frame cannot move its axis lengthwise, so r is taken back along the axis and the
    // stretch compliance put in its place.
    const Float4 along = p.stretchCompliance - r;
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 3; ++e) {
            const Float4 outer = along * component(s.axis, c) * component(s.axis, e);
            a[c * 6 + e] = c == e ? shear + outer : outer;
        }
    // The bend-twist error is half an angle, so a turn of the frame enters it with factor 0.5; the
    // product of two such terms gives the 0.25 below.
    const Float4 half = broadcast(-0.5f) * r;
    for (int j = 0; j < 3; ++j) {
        const Vec3x4 turn = detail::cross(s.target[j], s.axis);
        for (int c = 0; c < 3; ++c) {
            const Float4 v = half * component(turn, c);
            a[c * 6 + 3 + j] = v;
            a[(3 + j) * 6 + c] = v;
        }
    }
    const Float4 bendTwist = broadcast(0.25f) * (before.inverseInertia + r);
    const Float4 compliance[3] = {detail::max4(p.bendCompliance, zero),
                                  detail::max4(p.bendCompliance, zero),
                                  detail::max4(p.twistCompliance, zero)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[(3 + i) * 6 + 3 + j] = i == j ? bendTwist + compliance[i] : zero;
    // Clears the rows and columns of switched-off components, so they cannot affect the others.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            a[i * 6 + j] = a[i * 6 + j] * (s.active[i] * s.active[j]);
    // A cleared row would have a zero pivot. With 1 on its diagonal and 0 on the right-hand side,
    // its solution is simply 0.
    for (int i = 0; i < 6; ++i)
        a[i * 6 + i] = select(s.active[i] > zero, a[i * 6 + i], broadcast(1.0f));
}

// The coupling of segment k (point `shared` its end) to segment k + 1.
void couplingBlock(const detail::PointLanes& shared, const detail::PointLanes& next,
                   detail::SegmentLanes& s, const detail::SegmentLanes& n) {
    Float4* c = s.coupling;
    const Float4 zero = broadcast(0.0f);
    for (int i = 0; i < 36; ++i)
        c[i] = zero;
    // The shared point is the end of one segment and the start of the next, so a move that
    // lengthens one shortens the other, hence the minus sign.
    const Float4 stretch = zero - shared.inverseMass / (shared.safeLength * next.safeLength);
    for (int i = 0; i < 3; ++i)
        c[i * 6 + i] = stretch;
    const Float4 half = broadcast(-0.5f) * shared.inverseInertia;
    const Float4 quarter = broadcast(-0.25f) * shared.inverseInertia;
    // The shared frame enters this segment's stretch-shear and both segments' bend-twist. The next
    // segment's stretch-shear does not depend on it, so the lower left 3 x 3 part stays 0.
    for (int j = 0; j < 3; ++j) {
        const Vec3x4 turn = detail::cross(s.axis, n.target[j]);
        for (int i = 0; i < 3; ++i) {
            c[i * 6 + 3 + j] = half * component(turn, i);
            c[(3 + i) * 6 + 3 + j] = quarter * detail::dot(s.target[i], n.target[j]);
        }
    }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            c[i * 6 + j] = c[i * 6 + j] * (s.active[i] * n.active[j]);
}

// Builds and factorises the system in three loops: every segment's directions and diagonal block,
// then the couplings, then the block elimination from root to tip. The result serves all passes of
// the call.
void prepare(std::size_t n, RodWorkspace& ws) {
    const Float4 zero = broadcast(0.0f);
    const Float4 one = broadcast(1.0f);
    for (std::size_t k = 1; k < n; ++k) {
        const detail::PointLanes& p = ws.points[k];
        detail::SegmentLanes& s = ws.segments[k];
        // A segment no longer than 1e-8 has no usable direction, so its axes and all six of its
        // rows are zeroed.
        s.isLong = p.restLength > broadcast(1e-8f);
        const Vec3x4 zeroVector{zero, zero, zero};
        s.axis = select(s.isLong, zAxis(p.frame), zeroVector);
        const detail::Quat4& previous = k == 1 ? ws.rootRotation : ws.points[k - 1].frame;
        Vec3x4 m[3];
        axes(targetFrame(previous, p.rest), m);
        for (int j = 0; j < 3; ++j)
            s.target[j] = select(s.isLong, m[j], zeroVector);
        const Float4 stretch = select(s.isLong, one, zero);
        // A compliance of 0 keeps the row and makes it rigid; only a negative one, such as -1,
        // drops it.
        const Float4 bend = select(s.isLong & ~(p.bendCompliance < zero), one, zero);
        const Float4 twist = select(s.isLong & ~(p.twistCompliance < zero), one, zero);
        s.active[0] = s.active[1] = s.active[2] = stretch;
        s.active[3] = s.active[4] = bend;
        s.active[5] = twist;
        diagonalBlock(ws.points[k - 1], p, s);
    }
    // This needs a loop of its own because each coupling reads the axes and active flags of the
    // segment after it.
    for (std::size_t k = 1; k + 1 < n; ++k)
        couplingBlock(ws.points[k], ws.points[k + 1], ws.segments[k], ws.segments[k + 1]);
    // Each step removes the previous segment from the system: the diagonal block loses coupling^T
    // times eliminated before it is factorised. It must run in rising k, as it uses the previous
    // block's finished factor.
    for (std::size_t k = 1; k < n; ++k) {
        detail::SegmentLanes& s = ws.segments[k];
        if (k >= 2) {
            const detail::SegmentLanes& before = ws.segments[k - 1];
            for (int col = 0; col < 6; ++col) {
                Float4 b[6];
                for (int row = 0; row < 6; ++row)
                    b[row] = before.coupling[row * 6 + col];
                // Solves one column of the coupling at a time, reusing b for the answer.
                substitute(before.diagonal, before.inversePivot, b, b);
                for (int row = 0; row < 6; ++row)
                    s.eliminated[row * 6 + col] = b[row];
            }
            for (int a = 0; a < 6; ++a)
                for (int b = 0; b < 6; ++b) {
                    Float4 t = s.diagonal[a * 6 + b];
                    for (int m = 0; m < 6; ++m)
                        t = t - before.coupling[m * 6 + a] * s.eliminated[m * 6 + b];
                    s.diagonal[a * 6 + b] = t;
                }
        }
        factorize(s.diagonal, s.inversePivot);
    }
}

// Half the rotation angle along the axis of the turn from the target frame to the frame.
Vec3x4 bendTwistError(const detail::Quat4& target, const detail::Quat4& frame, Mask4 isLong) {
    detail::Quat4 delta = mul(conj(target), frame);
    const Float4 zero = broadcast(0.0f);
    // q and -q are the same rotation; flipping to w >= 0 measures the shorter way round, so a turn
    // of 350 degrees counts as 10 degrees the other way.
    const Mask4 negative = delta.w < zero;
    delta = {select(negative, zero - delta.w, delta.w), select(negative, zero - delta.x, delta.x),
             select(negative, zero - delta.y, delta.y), select(negative, zero - delta.z, delta.z)};
    const Vec3x4 v{delta.x, delta.y, delta.z};
    const Float4 s = detail::sqrt4(detail::dot(v, v));
    // Short segments are sent to the series too, so they never trigger the scalar atan2;
    // forwardSweep zeroes their rows afterwards.
    const Mask4 series = (s < broadcast(0.05f) * delta.w) | ~isLong;
    const Float4 w = select(delta.w > zero, delta.w, broadcast(1.0f));
    const Float4 rho = s / w;
    const Float4 rho2 = rho * rho;
    // This is atan(rho) / s with s = rho w, which needs no division by s and so holds at a turn of
    // 0.
    const Float4 seriesFactor =
        (broadcast(1.0f) - rho2 / broadcast(3.0f) + rho2 * rho2 / broadcast(5.0f)) / w;
    // For a turn of 90 degrees s and w are both 0.707, so the angle is pi / 4, half the turn.
    const Float4 angle =
        laneWise(~series, s, delta.w, [](float a, float b) { return std::atan2(a, b); });
    const Float4 safeS = select(s > zero, s, broadcast(1.0f));
    const Float4 factor = select(series, seriesFactor, angle / safeS);
    return v * factor;
}

// Computes each segment's remaining error from the current positions and frames, then solves the
// lower half of the block system into y, root to tip.
void forwardSweep(std::size_t n, RodWorkspace& ws) {
    const Float4 zero = broadcast(0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        const detail::PointLanes& p = ws.points[k];
        detail::SegmentLanes& s = ws.segments[k];
        const detail::Quat4& previous = k == 1 ? ws.rootRotation : ws.points[k - 1].frame;
        const Vec3x4 omega = bendTwistError(targetFrame(previous, p.rest), p.frame, s.isLong);
        const Vec3x4 error =
            dividedBy(p.position - ws.points[k - 1].position, p.safeLength) - zAxis(p.frame);
        const Vec3x4 lambda{s.lambda[0], s.lambda[1], s.lambda[2]};
        // The right-hand side subtracts the same compliance and regularising terms that the
        // diagonal block holds, applied to the multipliers so far. Without them every pass would
        // stiffen a soft constraint further.
        const Float4 regularise = broadcast(1e-4f) * p.inverseInertia;
        const Float4 along = p.stretchCompliance * detail::dot(s.axis, lambda);
        Float4 b[6];
        for (int c = 0; c < 3; ++c) {
            const Float4 v = zero - component(error, c) - regularise * s.lambda[c] -
                             along * component(s.axis, c);
            b[c] = select(s.isLong, v, zero);
        }
        b[3] = (zero - omega.x - p.bendCompliance * s.lambda[3]) * s.active[3];
        b[4] = (zero - omega.y - p.bendCompliance * s.lambda[4]) * s.active[4];
        b[5] = (zero - omega.z - p.twistCompliance * s.lambda[5]) * s.active[5];
        // Takes out the part already accounted for by the previous segment, whose y must therefore
        // be final.
        if (k >= 2) {
            const detail::SegmentLanes& before = ws.segments[k - 1];
            for (int a = 0; a < 6; ++a) {
                Float4 t = b[a];
                for (int m = 0; m < 6; ++m)
                    t = t - before.coupling[m * 6 + a] * before.y[m];
                b[a] = t;
            }
        }
        substitute(s.diagonal, s.inversePivot, b, s.y);
    }
}

// Finishes the solve from tip to root: the last segment's y is already its answer, and each
// earlier one subtracts the influence of the segment after it.
void backwardSweep(std::size_t n, RodWorkspace& ws) {
    detail::SegmentLanes& last = ws.segments[n - 1];
    for (int a = 0; a < 6; ++a)
        last.x[a] = last.y[a];
    // k is unsigned, so this relies on n >= 2, which solveRods checks; for n = 2 it starts at 0
    // and the body is skipped.
    for (std::size_t k = n - 2; k >= 1; --k) {
        detail::SegmentLanes& s = ws.segments[k];
        const detail::SegmentLanes& next = ws.segments[k + 1];
        for (int a = 0; a < 6; ++a) {
            Float4 t = s.y[a];
            for (int b = 0; b < 6; ++b)
                t = t - next.eliminated[a * 6 + b] * next.x[b];
            s.x[a] = t;
        }
    }
    for (std::size_t k = 1; k < n; ++k)
        for (int a = 0; a < 6; ++a)
            ws.segments[k].lambda[a] = ws.segments[k].lambda[a] + ws.segments[k].x[a];
}

// The bend-twist part of x turned from target-frame axes into world axes, as correct adds it to
// world-space terms.
Vec3x4 inTarget(const detail::SegmentLanes& s) {
    return s.target[0] * s.x[3] + s.target[1] * s.x[4] + s.target[2] * s.x[5];
}

// exp(u) q, normalised: cos |u| and sin |u| / |u| from their series for small turns.
detail::Quat4 turned(const Vec3x4& u, const detail::Quat4& q) {
    const Float4 t = detail::dot(u, u);
    const Mask4 small = t < broadcast(0.0025f);
    const Float4 one = broadcast(1.0f);
    const Float4 cosSeries = one - t / broadcast(2.0f) + t * t / broadcast(24.0f);
    const Float4 sincSeries = one - t / broadcast(6.0f) + t * t / broadcast(120.0f);
    const Float4 angle = detail::sqrt4(t);
    const Float4 cosine =
        laneWise(~small, angle, angle, [](float a, float) { return std::cos(a); });
    // laneWise may also pass lanes with angle 0 here, so the function handles 0 itself.
    const Float4 sinc = laneWise(~small, angle, angle,
                                 [](float a, float) { return a > 0.0f ? std::sin(a) / a : 1.0f; });
    const Float4 c = select(small, cosSeries, cosine);
    const Float4 sc = select(small, sincSeries, sinc);
    const detail::Quat4 e{c, u.x * sc, u.y * sc, u.z * sc};
    return normalize(mul(e, q));
}

// Applies the solved multiplier changes to points and frames. It reads only x and the fixed
// directions, never another point's new position, so the order of the points does not matter.
void correct(std::size_t n, RodWorkspace& ws) {
    const Float4 zero = broadcast(0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        detail::PointLanes& p = ws.points[k];
        const detail::SegmentLanes& s = ws.segments[k];
        const bool hasNext = k + 1 < n;
        const Vec3x4 xs{s.x[0], s.x[1], s.x[2]};
        Vec3x4 move = dividedBy(xs, p.safeLength);
        Vec3x4 theta = detail::cross(xs, s.axis) + inTarget(s) * broadcast(0.5f);
        if (hasNext) {
            const detail::SegmentLanes& next = ws.segments[k + 1];
            const Vec3x4 xsNext{next.x[0], next.x[1], next.x[2]};
            // Point k starts the next segment, so that segment's multiplier acts on it with the
            // opposite sign; the tip has no next segment.
            move = move - dividedBy(xsNext, ws.points[k + 1].safeLength);
            theta = theta - inTarget(next) * broadcast(0.5f);
        }
        const Mask4 movable = p.inverseMass > zero;
        p.position = select(movable, p.position + move * p.inverseMass, p.position);
        // theta times the inverse inertia is the full rotation vector, and turned expects half of
        // it: a correction of 0.2 radians is passed as 0.1.
        p.frame = turned(theta * (broadcast(0.5f) * p.inverseInertia), p.frame);
    }
}

// Moves each point by its share of the remaining distance: with factor 0.25 a gap of 2 becomes
// 1.5. Frames are not turned here; the next pass sees the moved points as new error.
void pullToTargets(std::size_t n, RodWorkspace& ws) {
    const Float4 zero = broadcast(0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        detail::PointLanes& p = ws.points[k];
        const Mask4 pulled = p.rootFactor > zero;
        p.position =
            select(pulled, p.position + (p.target - p.position) * p.rootFactor, p.position);
    }
}

void unpack(std::size_t n, const RodLane* lanes, std::size_t count, const RodWorkspace& ws) {
    for (std::size_t k = 1; k < n; ++k) {
        const detail::PointLanes& p = ws.points[k];
        float x[4], y[4], z[4], qw[4], qx[4], qy[4], qz[4];
        detail::store4(x, p.position.x);
        detail::store4(y, p.position.y);
        detail::store4(z, p.position.z);
        detail::store4(qw, p.frame.w);
        detail::store4(qx, p.frame.x);
        detail::store4(qy, p.frame.y);
        detail::store4(qz, p.frame.z);
        // Writes only the real guides, leaving out the repeated lanes, and starts at point 1
        // because the root is an input.
        for (std::size_t l = 0; l < count; ++l) {
            lanes[l].positions[k] = {x[l], y[l], z[l]};
            lanes[l].frames[k] = {qw[l], qx[l], qy[l], qz[l]};
        }
    }
}

} // namespace

void solveRods(std::size_t n, const RodLane* lanes, std::size_t count, int iterations,
               RodWorkspace& workspace) {
    // A single point has no segment to solve, and pack needs guide 0 to fill unused lanes.
    if (n < 2 || count == 0)
        return;
    pack(n, lanes, count, workspace);
    prepare(n, workspace);
    for (int pass = 0; pass < iterations; ++pass) {
        forwardSweep(n, workspace);
        backwardSweep(n, workspace);
        correct(n, workspace);
        pullToTargets(n, workspace);
    }
    unpack(n, lanes, count, workspace);
}

} // namespace velloran
