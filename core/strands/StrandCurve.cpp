/*
 * Turns a list of points into a curve with a tangent, a normal and an arc length at each point,
 * and samples it at any distance along its length. Building runs in a fixed order: arc lengths,
 * tangents, then normals, which are carried from root to tip and depend on the finished tangents.
 * Sampling blends the stored frames and needs at least one point.
 */
#include "strands/StrandCurve.h"

#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/rotateBetween.h"

#include <algorithm>

namespace velloran {

namespace {

Vec3f unitOrZero(const Vec3f& v) {
    const float len = length(v);
    // Coincident points give a zero direction, which adds nothing to the tangent sum in assign.
    return len > 0.0f ? v / len : Vec3f{};
}

// m without its part along the unit t, normalised; anyPerpendicular(t) when nothing is left.
Vec3f perpendicularPart(const Vec3f& m, const Vec3f& t) {
    const Vec3f rest = m - t * dot(t, m);
    const float len = length(rest);
    return len > 1e-12f ? rest / len : normalized(anyPerpendicular(t));
}

} // namespace

StrandCurve::StrandCurve(const Vec3f* p, std::size_t count, const Vec3f& reference) {
    assign(p, count, reference);
}

void StrandCurve::assign(const Vec3f* p, std::size_t count, const Vec3f& reference) {
    points.assign(p, p + count);
    tangents.resize(count);
    normals.resize(count);
    arcLengths.resize(count);
    if (count == 0)
        return;
    cumulativeArcLengths(p, count, arcLengths.data());
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3f d0 = i > 0 ? unitOrZero(p[i] - p[i - 1]) : Vec3f{};
        const Vec3f d1 = i + 1 < count ? unitOrZero(p[i + 1] - p[i]) : Vec3f{};
        // Both neighbouring segments count equally, whatever their lengths: directions (1, 0, 0)
        // and (0, 1, 0) give a tangent of about (0.707, 0.707, 0).
        const Vec3f t = d0 + d1;
        const float len = length(t);
        // The sum vanishes when the neighbours coincide with this point or the curve folds
        // straight back; the previous tangent then carries on, or +Y at the root.
        if (len > 1e-12f)
            tangents[i] = t / len;
        else
            tangents[i] = i == 0 ? Vec3f{0.0f, 1.0f, 0.0f} : tangents[i - 1];
    }
    normals[0] = perpendicularPart(reference, tangents[0]);
    // Each normal is the previous one turned by the rotation between the two tangents, so the
    // frame follows the bends without added twist. Removing the tangent part each time stops
    // rounding errors from building up along the strand.
    for (std::size_t i = 1; i < count; ++i)
        normals[i] = perpendicularPart(rotateBetween(tangents[i - 1], tangents[i], normals[i - 1]),
                                       tangents[i]);
}

void StrandCurve::evaluate(float s, Vec3f& position, Vec3f& tangent, Vec3f& normal,
                           bool extrapolateBeforeRoot) const {
    const std::size_t n = points.size();
    const float total = arcLengths[n - 1];
    if (extrapolateBeforeRoot && s < 0.0f) {
        tangent = tangents[0];
        normal = normals[0];
        position = points[0] + tangents[0] * s;
        return;
    }
    // Distances past the tip continue straight along the last tangent; extrapolateBeforeRoot
    // affects only the root end.
    if (s >= total) {
        tangent = tangents[n - 1];
        normal = normals[n - 1];
        position = points[n - 1] + tangents[n - 1] * (s - total);
        return;
    }
    const float at = s > 0.0f ? s : 0.0f;
    // Finds the first point beyond the distance, which ends the segment. With arc lengths 0, 1 and
    // 3, a distance of 2 gives k = 2, g = 2 and f = 0.5.
    const std::size_t upper = static_cast<std::size_t>(
        std::upper_bound(arcLengths.begin(), arcLengths.end(), at) - arcLengths.begin());
    const std::size_t k = std::clamp<std::size_t>(upper, 1, n - 1);
    const float g = arcLengths[k] - arcLengths[k - 1];
    const float f = g > 0.0f ? std::clamp((at - arcLengths[k - 1]) / g, 0.0f, 1.0f) : 0.0f;
    position = points[k - 1] + (points[k] - points[k - 1]) * f;
    const Vec3f t = tangents[k - 1] * (1.0f - f) + tangents[k] * f;
    const float tl = length(t);
    // Blending shortens the tangent and can cancel opposite ones, in which case the one at the
    // segment's start is used.
    tangent = tl > 1e-12f ? t / tl : tangents[k - 1];
    const Vec3f m = normals[k - 1] * (1.0f - f) + normals[k] * f;
    // The blended normal is generally not perpendicular to the blended tangent, so its part along
    // the tangent is removed before it is normalised.
    const Vec3f rest = m - tangent * dot(tangent, m);
    const float rl = length(rest);
    normal = rl > 1e-12f ? rest / rl : normals[k - 1];
}

} // namespace velloran
