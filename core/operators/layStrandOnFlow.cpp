/*
 * Rebuilds one strand by walking from its root, one step per original segment. At each step
 * flowHeading proposes a direction, which is eased in from the previous one, flattened against the
 * normal and, on the scalp, corrected by snapping to the surface. The lift is kept apart from the
 * walk as a height along the normal. Position, location, normal and direction carry over between
 * steps, so the segments must be taken in order.
 */
#include "operators/layStrandOnFlow.h"

#include "graph/ScalarField.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// What flowHeading knows of the strand being laid.
struct HeadingContext {
    const FlowLaying& laying;
    bool onScalp = false;
    // The normal at the root, kept fixed while the walk's own normal changes.
    Vec3f rootNormal;
    float roll = 0.0f;
};

// The unit direction to walk at a point with normal n: the flow there, else v laid onto the
// surface; zero when neither gives one. Turned about n by the strand's roll.
Vec3f flowHeading(const HeadingContext& c, const Vec3f& position, const StrandRoot& location,
                  const Vec3f& n, const Vec3f& v) {
    Vec3f d{0.0f, 0.0f, 0.0f};
    if (c.laying.flow)
        d = c.onScalp ? c.laying.flow->directionAt(*c.laying.scalp, location, n)
                      : c.laying.flow->sample(position, n);
    if (length(d) < 1e-6f) {
        const float vLength = length(v);
        // A direction almost parallel to the root normal, as of hair standing straight up, has no
        // usable part along the surface. The <= also catches a zero-length v.
        if (length(v - c.rootNormal * dot(c.rootNormal, v)) <= 0.001f * vLength)
            return {0.0f, 0.0f, 0.0f};
        d = v - n * dot(n, v);
        if (length(d) <= 0.001f * vLength)
            return {0.0f, 0.0f, 0.0f};
    }
    const float dLength = length(d);
    if (dLength > 0.0f)
        d = d * (1.0f / dLength);
    // Rotation about n without the term along n, which is zero for a d lying in the surface.
    if (c.roll != 0.0f)
        d = normalized(d * std::cos(c.roll) + cross(n, d) * std::sin(c.roll));
    return d;
}

} // namespace

void layStrandOnFlow(const FlowLaying& laying, Vec3f* points, uint64_t i) {
    const StrandSet& input = laying.input;
    const uint64_t n = input.strandPointCount(i);
    if (n < 2)
        return;
    const Vec3f* original = input.strandPoints(i);
    Vec3f* out = points + input.offsets.get()[i];
    const StrandRoot root = input.roots.get()[i];
    const ScalpMesh* scalp = laying.scalp;

    // A negative face or one past the triangle list counts as off the scalp; the strand then uses
    // its first segment as the normal and is not snapped.
    const bool onScalp =
        scalp && root.face >= 0 && static_cast<std::size_t>(root.face) < scalp->triangles().size();
    Vec3f normal = onScalp ? scalp->normalAt(root) : normalized(original[1] - original[0]);
    float roll = 0.0f;
    if (laying.rollRandom > 0.0f) {
        const uint64_t h =
            hashCombine(input.ids.get()[i], static_cast<uint64_t>(laying.seed ^ 0xF70u));
        // Spreads the draw to both sides of zero: with rollRandom 0.5, a draw of 0.75 gives 0.5 *
        // 0.5 = 0.25 radians.
        roll = (2.0f * unitFloat(h) - 1.0f) * laying.rollRandom;
    }
    const HeadingContext heading{laying, onScalp, normal, roll};
    const float liftAngle = laying.lift.atStrand(input, i) * kRadiansPerDegree;
    // The distance over which a new heading takes hold, a tenth of the strand's length; the floor
    // prevents a division by zero for a strand without length.
    const float smoothing = std::max(1e-6f, 0.1f * polylineLength(original, n));

    Vec3f previousDirection =
        flowHeading(heading, original[0], root, normal, original[n - 1] - original[0]);
    // A heading has unit length or is zero, so 0.5 tells the two apart.
    if (length(previousDirection) < 0.5f)
        previousDirection = anyPerpendicular(normal);
    Vec3f current = original[0];
    StrandRoot location = root;
    float height = 0.0f;
    // With 5 points this is 3, so a bend of 1 takes the lift from full on the first segment to
    // none on the fourth. The max keeps a 2-point strand from dividing by zero.
    const float lastSegment = static_cast<float>(std::max<uint64_t>(1, n - 2));
    for (uint64_t j = 1; j < n; ++j) {
        const Vec3f segment = original[j] - original[j - 1];
        const float w = length(segment);
        const float segmentLift =
            liftAngle * (1.0f - laying.bend * static_cast<float>(j - 1) / lastSegment);
        Vec3f wanted = flowHeading(heading, current, location, normal, segment);
        if (length(wanted) < 0.5f)
            wanted = previousDirection;
        // Depends on the distance walked, not the point count: a segment as long as smoothing
        // turns about 63% of the way to the wanted heading.
        const float k = 1.0f - std::exp(-w / smoothing);
        Vec3f blended = previousDirection + (wanted - previousDirection) * k;
        blended = blended - normal * dot(normal, blended);
        const float blendedLength = length(blended);
        Vec3f direction = blendedLength > 1e-6f ? blended * (1.0f / blendedLength) : wanted;
        Vec3f next = current + direction * (w * std::cos(segmentLift));
        height += w * std::sin(segmentLift);
        if (heading.onScalp) {
            const SurfacePoint snap = scalp->closestPoint(next, 2.0f * w + 1e-6f);
            const Vec3f offset = next - snap.position;
            const float distance = length(offset);
            // Mostly along the walk, as past the edge of the scalp: keep walking in the air.
            const bool rejected =
                distance > 0.001f * w && std::fabs(dot(direction, offset)) > 0.5f * distance;
            // Otherwise location and normal keep their last values and next stays where the step
            // put it.
            if (snap.location.face >= 0 && !rejected) {
                location = snap.location;
                next = snap.position;
                normal = snap.normal;
                // The snap changed the normal, so the direction is flattened again before the next
                // step builds on it.
                const Vec3f across = direction - normal * dot(normal, direction);
                const float acrossLength = length(across);
                direction = acrossLength > 1e-6f ? across * (1.0f / acrossLength) : wanted;
            }
        }
        out[j] = next + normal * height;
        // The walk continues from the point without lift; continuing from out[j] would count the
        // height twice.
        current = next;
        previousDirection = direction;
    }
}

} // namespace velloran
