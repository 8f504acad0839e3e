/*
 * Gives a shaft a frame at each of its points and interpolates between them. vaneUp chooses the up
 * direction, buildShaftFrame starts the first normal from it and stores arc lengths and frames,
 * and sampleShaftFrame reads both. A ShaftFrame must therefore be built before it is sampled.
 */
#include "operators/propagate/ShaftFrame.h"

#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

#include <algorithm>

namespace velloran {

namespace {

// The first normal: the first candidate with a fifth of its length left across the first
// segment's direction.
Vec3f firstNormal(const Vec3f& direction, const Vec3f& up) {
    for (const Vec3f& candidate : {up, Vec3f{0.0f, 1.0f, 0.0f}, Vec3f{0.0f, 0.0f, 1.0f}}) {
        const Vec3f across = candidate - direction * dot(candidate, direction);
        const float len = length(across);
        // The length left is the sine of the angle to the segment: a unit candidate at 30 degrees
        // leaves 0.5 and passes, one at 10 degrees leaves 0.17 and is skipped. A zero candidate is
        // skipped too.
        if (len > std::max(length(candidate), 1e-12f) * 0.2f)
            return across / len;
    }
    return anyPerpendicular(direction);
}

} // namespace

Vec3f vaneUp(const ScalpMesh* scalp, const StrandRoot& root, const Vec3f* points,
             std::size_t count) {
    if (scalp != nullptr && scalp->isValidRoot(root))
        return scalp->normalAt(root);
    const Vec3f direction = normalized(points[1] - points[0]);
    const Vec3f chord = points[count - 1] - points[0];
    const Vec3f bend = chord - direction * dot(chord, direction);
    const float len = length(bend);
    // A bend of up to a thousandth of the chord counts as straight, because its direction would be
    // mostly rounding noise.
    if (len > std::max(1e-12f, length(chord)) * 0.001f)
        return -(bend / len);
    return {0.0f, 1.0f, 0.0f};
}

void buildShaftFrame(const Vec3f* points, std::size_t count, const Vec3f& up, ShaftFrame& frame) {
    frame.points = points;
    frame.count = count;
    frame.cumulative.resize(count);
    cumulativeArcLengths(points, count, frame.cumulative.data());
    frame.total = frame.cumulative[count - 1];
    computeStrandFrames(points, count, firstNormal(normalized(points[1] - points[0]), up),
                        frame.frames);
}

ShaftFrameSample sampleShaftFrame(const ShaftFrame& frame, float u) {
    const std::vector<float>& cum = frame.cumulative;
    const float at = std::clamp(u, 0.0f, 1.0f) * frame.total;
    const auto above = std::upper_bound(cum.begin(), cum.end(), at);
    const auto last = static_cast<std::ptrdiff_t>(frame.count) - 2;
    // With arc lengths 0, 1, 3 and u 0.5, the place is 1.5, the segment 1 and the fraction 0.25.
    // At u 1 the search runs off the end, and the clamp keeps i + 1 a valid point.
    const auto i =
        static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(above - cum.begin() - 1, 0, last));
    const float span = cum[i + 1] - cum[i];
    // A segment of no length takes fraction 0 instead of dividing by zero.
    const float f = span > 0.0f ? std::clamp((at - cum[i]) / span, 0.0f, 1.0f) : 0.0f;

    ShaftFrameSample sample;
    sample.segment = i;
    sample.fraction = f;
    const Vec3f& p0 = frame.points[i];
    const Vec3f& p1 = frame.points[i + 1];
    sample.position = p0 + (p1 - p0) * f;
    const StrandFrame& a = frame.frames[i];
    const StrandFrame& b = frame.frames[i + 1];
    sample.tangent = normalized(a.tangent + (b.tangent - a.tangent) * f);
    if (length(sample.tangent) < 0.5f)
        sample.tangent = normalized(p1 - p0);
    const Vec3f m = a.normal + (b.normal - a.normal) * f;
    // Blending tilts the normal toward the tangent; removing that part makes the two perpendicular
    // again, so the cross product below has unit length.
    sample.normal = normalized(m - sample.tangent * dot(sample.tangent, m));
    if (length(sample.normal) < 0.5f)
        sample.normal = anyPerpendicular(sample.tangent);
    sample.binormal = cross(sample.tangent, sample.normal);
    return sample;
}

} // namespace velloran
