/*
 * Carries an orthonormal frame along a polyline by reflecting the previous frame twice per
 * segment, so the normal follows the curve without added twist. The scalar path seeds point 0 from
 * an up direction and derives each later frame from the one before it, so points are visited in
 * order. The four-lane path runs the same recurrence on four polylines of equal count, sharing the
 * scalar first frame and the repeated-point threshold so that both take the same branches.
 * Separate helpers turn one vector, or the three axes, by a minimal rotation.
 */
#include "strands/StrandFrames.h"

#include "strands/MinimalRotation.h"
#include "strands/detail/Vec3x4.h"
#include "strands/detail/minimalRotationLanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace velloran {

namespace {

// Compared with squared lengths, so points closer than about 1e-6 units count as repeated.
constexpr float kRepeatedPoint = 1e-12f;

// The normal made perpendicular to the tangent, or anyPerpendicular of the tangent when nothing
// of it is left.
Vec3f orthogonalNormal(const Vec3f& r, const Vec3f& tangent) {
    const Vec3f u = r - tangent * dot(tangent, r);
    const float len = length(u);
    if (len > 0.0f)
        return u / len;
    return anyPerpendicular(tangent);
}

// Steps 1 to 6 of the double reflection from the previous frame to point i (i >= 1).
StrandFrame nextFrame(const Vec3f* p, std::size_t n, std::size_t i, const StrandFrame& prev) {
    const Vec3f v1 = p[i] - p[i - 1];
    const float c1 = dot(v1, v1);
    // A segment this short gives no usable mirror plane, and c1 is a divisor below, so the whole
    // previous frame is kept, tangent included.
    if (c1 < kRepeatedPoint)
        return prev;
    const Vec3f t = tangentAt(p, n, i);
    // First reflection, in the plane that bisects the segment and swaps its two end points. With
    // v1 = (0, 0, 2), c1 is 4 and a tangent (0, 0, 1) becomes (0, 0, -1).
    const Vec3f rL = prev.normal - v1 * ((2.0f / c1) * dot(v1, prev.normal));
    const Vec3f tL = prev.tangent - v1 * ((2.0f / c1) * dot(v1, prev.tangent));
    // The second reflection takes tL onto the new tangent t. One reflection flips handedness and
    // two restore it, so the pair is a rotation.
    const Vec3f v2 = t - tL;
    const float c2 = dot(v2, v2);
    // When tL already matches t there is no second mirror plane and the division by c2 would blow
    // up, so rL is taken as it is.
    const Vec3f r = c2 < kRepeatedPoint ? rL : rL - v2 * ((2.0f / c2) * dot(v2, rL));
    // Each frame feeds the next, so rounding would build up along the strand; projecting against t
    // again keeps the normal unit and perpendicular.
    const Vec3f normal = orthogonalNormal(r, t);
    return {t, normal, cross(t, normal)};
}

// The order of the nine components in `all` must match the row numbers 0 to 8 read back below;
// column k of those rows is polyline k's frame.
void scatterFrames(const detail::Vec3x4& tangent, const detail::Vec3x4& normal,
                   const detail::Vec3x4& binormal, const std::array<StrandFrame*, 4>& frames,
                   std::size_t i) {
    float v[9][4];
    const detail::Float4 all[9] = {tangent.x, tangent.y,  tangent.z,  normal.x,  normal.y,
                                   normal.z,  binormal.x, binormal.y, binormal.z};
    for (int c = 0; c < 9; ++c)
        detail::store4(v[c], all[c]);
    for (int k = 0; k < 4; ++k)
        frames[k][i] = {
            {v[0][k], v[1][k], v[2][k]}, {v[3][k], v[4][k], v[5][k]}, {v[6][k], v[7][k], v[8][k]}};
}

// cos and sin of an angle, computed in double and rounded to float, remembered per thread for
// the last few angles: strands are twisted by the same few angles over and over, and the
// double-precision pair costs as much as the rest of a rotation frame.
struct AngleTrig {
    float cos, sin;
};

AngleTrig angleTrig(float angle) {
    constexpr std::size_t slots = 64;
    struct Memo {
        uint32_t bits[slots];
        bool filled[slots];
        AngleTrig trig[slots];
    };
    thread_local Memo memo{};
    // The key is the exact bit pattern, so 0.0 and -0.0 are separate entries and nearly equal
    // angles do not share one.
    const auto bits = std::bit_cast<uint32_t>(angle);
    const std::size_t slot = (bits * 0x9E3779B1u) >> 26; // Fibonacci hashing into 64 slots
    // The filled flag is needed because a zeroed slot has the bit pattern of angle 0.0 and would
    // otherwise answer with cosine 0. A different angle in the same slot is simply overwritten.
    if (!memo.filled[slot] || memo.bits[slot] != bits) {
        const auto a = static_cast<double>(angle);
        memo.trig[slot] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        memo.bits[slot] = bits;
        memo.filled[slot] = true;
    }
    return memo.trig[slot];
}

} // namespace

Vec3f rotateAboutAxis(const Vec3f& v, const Vec3f& axis, float angle) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1.0f - c));
}

Vec3f tangentAt(const Vec3f* points, std::size_t count, std::size_t i) {
    if (i == 0)
        return normalized(points[1] - points[0]);
    if (i == count - 1)
        return normalized(points[count - 1] - points[count - 2]);
    return normalized(points[i + 1] - points[i - 1]);
}

StrandFrame firstStrandFrame(const Vec3f* points, std::size_t count, const Vec3f& up) {
    const Vec3f t = tangentAt(points, count, 0);
    const Vec3f perpendicular = up - t * dot(up, t);
    const float len = length(perpendicular);
    // Below this length `up` is almost parallel to t, or almost zero, and what remains is mostly
    // rounding noise with no dependable direction.
    const Vec3f normal = len > 1e-6f ? perpendicular / len : anyPerpendicular(t);
    return {t, normal, cross(t, normal)};
}

void computeStrandFrames(const Vec3f* points, std::size_t count, const Vec3f& up,
                         std::vector<StrandFrame>& frames) {
    frames.assign(count, StrandFrame{});
    if (count == 0)
        return;
    // A lone point has no segment, so `up` becomes the normal and a tangent is chosen
    // perpendicular to it. A zero `up` gives normal (1, 0, 0), tangent (0, 1, 0) and binormal (0,
    // 0, -1).
    if (count == 1) {
        const Vec3f normal = length(up) > 0.0f ? normalized(up) : Vec3f{1.0f, 0.0f, 0.0f};
        const Vec3f tangent = normalized(cross(anyPerpendicular(normal), normal));
        frames[0] = {tangent, normal, cross(tangent, normal)};
        return;
    }
    frames[0] = firstStrandFrame(points, count, up);
    for (std::size_t i = 1; i < count; ++i)
        frames[i] = nextFrame(points, count, i, frames[i - 1]);
}

std::vector<StrandFrame> strandFrames(const Vec3f* points, std::size_t count, const Vec3f& up) {
    std::vector<StrandFrame> frames;
    computeStrandFrames(points, count, up, frames);
    return frames;
}

void computeStrandFramesX4(const std::array<const Vec3f*, 4>& points, std::size_t count,
                           const std::array<Vec3f, 4>& ups,
                           const std::array<StrandFrame*, 4>& frames) {
    using namespace detail;
    // The loop below reads points 0 and 1 up front, so shorter polylines go through the scalar
    // code; for count 0 nothing is copied.
    if (count < 2) {
        std::vector<StrandFrame> one;
        for (int k = 0; k < 4; ++k) {
            computeStrandFrames(points[k], count, ups[k], one);
            std::copy(one.begin(), one.end(), frames[k]);
        }
        return;
    }
    const auto at = [&](std::size_t i) {
        return gather(points[0][i], points[1][i], points[2][i], points[3][i]);
    };
    for (int k = 0; k < 4; ++k)
        frames[k][0] = firstStrandFrame(points[k], count, ups[k]);
    Vec3x4 tangent = gather(frames[0][0].tangent, frames[1][0].tangent, frames[2][0].tangent,
                            frames[3][0].tangent);
    Vec3x4 normal =
        gather(frames[0][0].normal, frames[1][0].normal, frames[2][0].normal, frames[3][0].normal);
    Vec3x4 binormal = gather(frames[0][0].binormal, frames[1][0].binormal, frames[2][0].binormal,
                             frames[3][0].binormal);
    const Float4 two = broadcast(2.0f);
    const Float4 threshold = broadcast(kRepeatedPoint);
    Vec3x4 previous = at(0);
    Vec3x4 current = at(1);
    for (std::size_t i = 1; i < count; ++i) {
        // At the last point there is no next one, and the tangent falls back to the backward
        // difference, as in tangentAt.
        const Vec3x4 next = i + 1 < count ? at(i + 1) : current;
        Mask4 unused;
        const Vec3x4 t = normalized(i + 1 < count ? next - previous : current - previous, unused);
        const Vec3x4 v1 = current - previous;
        const Float4 c1 = dot(v1, v1);
        // Repeated lanes still run through the divisions by c1, which may give infinities or NaN;
        // the selects at the end of the loop discard those results.
        const Mask4 repeated = c1 < threshold;
        const Vec3x4 rL = normal - v1 * ((two / c1) * dot(v1, normal));
        const Vec3x4 tL = tangent - v1 * ((two / c1) * dot(v1, tangent));
        const Vec3x4 v2 = t - tL;
        const Float4 c2 = dot(v2, v2);
        const Vec3x4 r = select(c2 < threshold, rL, rL - v2 * ((two / c2) * dot(v2, rL)));
        Mask4 hasNormal;
        Vec3x4 n = normalized(r - t * dot(t, r), hasNormal);
        // Repeated lanes are left out because their n is thrown away anyway.
        const int fallback = maskBits(~(hasNormal | repeated));
        if (fallback != 0) {
            Vec3f lanesOfN[4];
            for (int k = 0; k < 4; ++k)
                lanesOfN[k] = (fallback & (1 << k)) != 0 ? anyPerpendicular(laneVector(t, k))
                                                         : laneVector(n, k);
            n = gather(lanesOfN[0], lanesOfN[1], lanesOfN[2], lanesOfN[3]);
        }
        // Lanes at a repeated point keep the frame carried in, the counterpart of nextFrame's
        // early return.
        tangent = select(repeated, tangent, t);
        normal = select(repeated, normal, n);
        binormal = select(repeated, binormal, cross(t, n));
        scatterFrames(tangent, normal, binormal, frames, i);
        previous = current;
        current = next;
    }
}

Vec3f transportDirection(const Vec3f& v, const Vec3f& from, const Vec3f& to) {
    return MinimalRotation(from, to).apply(v);
}

std::array<Vec3f, 3> rotationFrame(const Vec3f& from, const Vec3f& to, float angle) {
    using namespace detail;
    const AngleTrig trig = angleTrig(angle);
    // The x, y and z axes in lanes 0, 1 and 2: turned minimally, then about `to` by Rodrigues'
    // formula w cos + (to x w) sin + to (to . w)(1 - cos).
    const Vec3x4 axes{lanes(1, 0, 0, 0), lanes(0, 1, 0, 0), lanes(0, 0, 1, 0)};
    const Vec3x4 w = MinimalRotationLanes(MinimalRotation(from, to)).apply(axes);
    const Vec3x4 t = broadcast(to);
    const Vec3x4 turned = w * broadcast(trig.cos) + cross(t, w) * broadcast(trig.sin) +
                          t * (dot(t, w) * broadcast(1.0f - trig.cos));
    // Rows x, y, z become the three columns.
    Float4 rows[4] = {turned.x, turned.y, turned.z, broadcast(0.0f)};
    transpose4(rows[0], rows[1], rows[2], rows[3]);
    std::array<Vec3f, 3> columns;
    // The fourth row and the fourth lane are padding for the 4x4 transpose and are not read into
    // the result.
    for (int k = 0; k < 3; ++k) {
        float column[4];
        store4(column, rows[k]);
        columns[k] = {column[0], column[1], column[2]};
    }
    return columns;
}

} // namespace velloran
