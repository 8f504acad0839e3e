/*
 * Supplies the pieces for sculpting a guide segment by segment: interpolated keys along the guide,
 * each segment's place and length, a frame carried from the root, and the direction for a pair of
 * bends. Segment shares and key positions both run along one parameter, and the frames hold one
 * entry per segment, not per point.
 */
#include "guides/sculptSegments.h"

#include "mesh/ScalpMesh.h"
#include "strands/MinimalRotation.h"

#include <algorithm>
#include <cmath>

namespace velloran {

SculptKey sampleSculptKeys(const std::vector<SculptKey>& keys, float x) {
    // Without keys the result is neutral: no bend and a length scale of 1.
    if (keys.empty())
        return {x, 0.0f, 0.0f, 1.0f};
    if (x <= keys.front().t)
        return keys.front();
    if (x >= keys.back().t)
        return keys.back();
    // Finds the first key beyond x, so x lies between it and the key before. Among keys sharing
    // one t, the last is used as the lower end. Keys must be sorted by t.
    const auto hi = std::upper_bound(keys.begin(), keys.end(), x,
                                     [](float v, const SculptKey& key) { return v < key.t; });
    const SculptKey& lo = *(hi - 1);
    if (!(hi->t - lo.t > 0.0f))
        return lo;
    // Keys at 0.2 and 0.6 with x = 0.3 give a weight of 0.25 for the upper key.
    const float w = (x - lo.t) / (hi->t - lo.t);
    if (w == 0.0f)
        return lo;
    return {x, lo.bendNormal + (hi->bendNormal - lo.bendNormal) * w,
            lo.bendBinormal + (hi->bendBinormal - lo.bendBinormal) * w,
            lo.lengthScale + (hi->lengthScale - lo.lengthScale) * w};
}

bool segmentParameters(const std::vector<Vec3f>& points, std::vector<float>& shares,
                       std::vector<float>& lengths) {
    const std::size_t segments = points.size() < 2 ? 0 : points.size() - 1;
    lengths.resize(segments);
    shares.resize(segments);
    double total = 0.0;
    for (std::size_t j = 0; j < segments; ++j) {
        lengths[j] = length(points[j + 1] - points[j]);
        total += lengths[j];
    }
    if (segments == 0 || !(total > 0.0))
        return false;
    double before = 0.0;
    for (std::size_t j = 0; j < segments; ++j) {
        // The share is taken at the segment's middle: lengths 1 and 3 give 0.125 and 0.625. Sums
        // are kept in double so that long guides lose little precision.
        shares[j] = static_cast<float>((before + 0.5 * lengths[j]) / total);
        before += lengths[j];
    }
    return true;
}

std::vector<StrandFrame> sculptSegmentFrames(const std::vector<Vec3f>& points,
                                             const StrandRoot& root, const ScalpMesh* scalp) {
    Vec3f previous{0.0f, 1.0f, 0.0f};
    Vec3f normal{1.0f, 0.0f, 0.0f};
    if (scalp && root.face >= 0 &&
        static_cast<std::size_t>(root.face) < scalp->triangles().size()) {
        previous = scalp->normalAt(root);
        const ScalpMesh::Triangle& corners =
            scalp->triangles()[static_cast<std::size_t>(root.face)];
        const Vec3f edge = scalp->points()[corners[1]] - scalp->points()[corners[0]];
        // The first normal is the triangle's first edge laid into the tangent plane, which ties
        // the frame to the mesh instead of the world axes used without a valid root.
        const Vec3f laid = edge - previous * dot(previous, edge);
        const float len = length(laid);
        normal = len > 1e-12f ? laid / len : anyPerpendicular(previous);
    }
    std::vector<StrandFrame> frames(points.size() < 2 ? 0 : points.size() - 1);
    for (std::size_t j = 0; j < frames.size(); ++j) {
        const Vec3f segment = points[j + 1] - points[j];
        const float len = length(segment);
        // A zero-length segment takes over the last tangent, so the frame passes through it
        // without a turn.
        const Vec3f tangent = len > 0.0f ? segment / len : previous;
        normal = MinimalRotation(previous, tangent).apply(normal);
        // Removes the small tangent part that rounding leaves after the rotation, which would
        // otherwise build up along the guide.
        normal = normal - tangent * dot(tangent, normal);
        const float normalLength = length(normal);
        normal = normalLength > 1e-12f ? normal / normalLength : anyPerpendicular(tangent);
        frames[j] = {tangent, normal, cross(tangent, normal)};
        previous = tangent;
    }
    return frames;
}

// Turns the third axis by the angle sqrt(a² + b²) about the axis (a, b, 0). With a = pi / 2 and b
// = 0 the result is (0, -1, 0).
Vec3f bendDirection(float a, float b) {
    const float th = std::sqrt(a * a + b * b);
    // Avoids 0 / 0 in the sine ratio; with no bend the direction is the third axis itself.
    if (th < 1e-12f)
        return {0.0f, 0.0f, 1.0f};
    const float s = std::sin(th) / th;
    return {b * s, -a * s, std::cos(th)};
}

} // namespace velloran
