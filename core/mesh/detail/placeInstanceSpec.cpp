/*
 * Turns one instance spec and one strand into a placement: a position on the strand, three scaled
 * axes and the flags that go with them. placementInputs gathers what the specs share, then
 * placeInstanceSpec measures the strand and hands it to one of two paths. placeScale lays an
 * instance against the surface at the strand's root, while placeInstance sets one at a chosen arc
 * length along the strand. Both choose a frame first, spin it, and multiply in the length and
 * width scales last, so the directions are worked out on unscaled vectors.
 */
#include "mesh/detail/placeInstanceSpec.h"

#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/pointAtArcLength.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

constexpr Vec3f worldUp{0.0f, 1.0f, 0.0f};

// a turned by `angle` about the unit axis it is perpendicular to, normalised.
Vec3f spun(const Vec3f& a, const Vec3f& axis, float angle) {
    // Since a is perpendicular to the axis, the rotation needs only the cosine and sine terms; the
    // part along the axis would be zero.
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return normalized(a * c + cross(axis, a) * s);
}

// One strand's points with its measured length. The points pointer already starts at the strand,
// whereas firstPoint is its offset into per-point arrays of the whole set, such as the widths.
struct StrandView {
    const Vec3f* points;
    uint64_t count;
    uint64_t firstPoint;
    float length;
};

// The width scale of an instance at segment k, fraction f: the width there over the root width,
// or 1 when the widths do not cover the strand or the root width is not above 0.
float widthRatio(const std::vector<float>& widths, const StrandView& strand, std::size_t k,
                 float f) {
    if (widths.size() < strand.firstPoint + strand.count)
        return 1.0f;
    const float* w = widths.data() + strand.firstPoint;
    const float w0 = w[0];
    // Written as a negated test so that a NaN root width also gives 1.
    if (!(w0 > 0.0f))
        return 1.0f;
    // k names the point that ends the segment, so the blend runs from k - 1 to k, and k == 0 must
    // not read before the root. With widths 2 and 1, k = 1 and f = 0.5, the width is 1.5 and the
    // ratio 0.75.
    const float here = k == 0 ? w0 : (1.0f - f) * w[k - 1] + f * w[k];
    if (!std::isfinite(here))
        return 1.0f;
    return std::max(0.0f, here) / w0;
}

Vec3f instanceUp(const InstanceSpec& spec, const StrandView& strand, const Vec3f& tangent) {
    Vec3f up;
    switch (spec.orient) {
    case 0:
        up = tangent;
        break;
    case 1:
        up = worldUp;
        break;
    case 2:
        up = strand.count > 1 ? normalized(strand.points[1] - strand.points[0]) : tangent;
        break;
    case 3:
        up = normalized(spec.direction);
        break;
    default:
        break;
    }
    // A degenerate direction, such as a zero spec.direction, falls back to world up so the frame
    // still has an axis to build on.
    return length(up) < 1e-6f ? worldUp : up;
}

void placeInstance(const PlacementInputs& in, const InstanceSpec& spec, uint64_t strandIndex,
                   const StrandView& strand, InstancePlacement& out) {
    // A pinned instance keeps its rest distance until the strand becomes shorter, then sits at the
    // tip: rest distance 12 on a strand of length 10 gives 10. Otherwise t is a fraction of the
    // current length, so 0.25 gives 2.5.
    const float d = spec.pinToRest && spec.restDistance >= 0.0f
                        ? std::min(strand.length, spec.restDistance)
                        : strand.length * std::clamp(spec.t, 0.0f, 1.0f);
    const ArcLengthPoint at = pointAtArcLength(strand.points, strand.count, d);
    float lengthScale = 0.0f;
    float widthScale = spec.scale;
    if (spec.fitStrand) {
        lengthScale = spec.scale * (spec.restLength >= 0.0f ? spec.restLength : strand.length);
        widthScale = lengthScale * spec.aspect;
    }
    if (spec.scaleByWidth)
        widthScale *= widthRatio(in.strands->widths.get(), strand, at.segment, at.fraction);
    // Copied after the width ratio so that an unfitted instance scales uniformly: scale 2 and
    // ratio 0.5 give 1 on every axis. A fitted one keeps its length and only narrows: length scale
    // 6, aspect 0.5 and ratio 0.5 give width 1.5.
    if (!spec.fitStrand)
        lengthScale = widthScale;

    Vec3f up = instanceUp(spec, strand, at.tangent);
    Vec3f side = normalized(anyPerpendicular(up));
    if (spec.deform) {
        up = length(at.tangent) > 1e-6f ? at.tangent : worldUp;
        Vec3f reference;
        if (in.vaneNormals.x != nullptr)
            reference = {(*in.vaneNormals.x)[strandIndex], (*in.vaneNormals.y)[strandIndex],
                         (*in.vaneNormals.z)[strandIndex]};
        const StrandRoot& root = in.strands->roots.get()[strandIndex];
        // The scalp normal stands in when there is no usable vane normal, and only for a root the
        // mesh accepts.
        if (!(length(reference) > 1e-6f) && in.scalp != nullptr && in.scalp->isValidRoot(root))
            reference = in.scalp->normalAt(root);
        // Only the part of the reference across the strand matters. Taking side as up cross that
        // part makes the z axis below point along it when spin is zero.
        const Vec3f across = reference - up * dot(reference, up);
        if (length(across) > 1e-6f)
            side = normalized(cross(up, normalized(across)));
    }
    const Vec3f x = spun(side, up, spec.spin);
    const Vec3f z = normalized(cross(x, up));
    out.prototype = spec.prototype;
    out.seed = spec.seed;
    out.xAxis = x * widthScale;
    out.yAxis = up * lengthScale;
    out.zAxis = z * widthScale;
    // The offset follows the spun x axis at unit length, so the width scale does not change it.
    out.position = at.position + x * spec.offset;
    out.isScale = false;
    out.inScaleMesh = spec.deform;
    out.distance = d;
}

// The width scale of a scale: its root width when the strand carries widths (some width other
// than exactly 1), else its length times the aspect.
float scaleWidth(const std::vector<float>& widths, const InstanceSpec& spec,
                 const StrandView& strand, float lengthScale) {
    const uint64_t available =
        widths.size() > strand.firstPoint
            ? std::min<uint64_t>(strand.count, widths.size() - strand.firstPoint)
            : 0;
    if (available == 0)
        return lengthScale * spec.aspect;
    const float* w = widths.data() + strand.firstPoint;
    uint64_t j = 0;
    // Widths that are all exactly 1 count as absent. Widths 1, 1, 0.5 give the scale times 1, but
    // 1, 1, 1 give the length scale times the aspect.
    while (j < available && w[j] == 1.0f)
        ++j;
    if (j < available && w[0] > 0.0f && std::isfinite(w[0]))
        return spec.scale * w[0];
    return lengthScale * spec.aspect;
}

void placeScale(const PlacementInputs& in, const InstanceSpec& spec, uint64_t strandIndex,
                const StrandView& strand, InstancePlacement& out) {
    const StrandRoot& root = in.strands->roots.get()[strandIndex];
    Vec3f normal = spec.direction;
    // The face is checked at both ends before the lookup; a root off the mesh keeps spec.direction
    // as its normal.
    if (in.scalp != nullptr && root.face >= 0 &&
        static_cast<std::size_t>(root.face) < in.scalp->triangles().size())
        normal = in.scalp->normalAt(root);
    const float normalLength = length(normal);
    normal = normalLength > 1e-12f ? normal / normalLength : worldUp;

    const Vec3f* p = strand.points;
    Vec3f direction;
    if (strand.count > 1) {
        if (spec.aimRoot || spec.followStrand) {
            // Looking at least a tenth of the strand ahead keeps a tiny first segment from
            // deciding the direction: a first segment of 0.2 on a strand of length 10 looks 1
            // ahead.
            const float d = std::max(length(p[1] - p[0]), 0.1f * strand.length);
            direction = pointAtArcLength(p, strand.count, d).position - p[0];
        } else {
            direction = p[strand.count - 1] - p[0];
        }
    }
    const Vec3f flat = direction - normal * dot(direction, normal);
    const float flatLength = length(flat);
    // The threshold is relative to the strand's length, so a strand standing almost straight along
    // the normal gets an arbitrary perpendicular instead of amplified rounding noise. The strict
    // comparison also avoids dividing by zero when all points coincide.
    const Vec3f along = flatLength > 0.001f * strand.length ? flat / flatLength
                                                            : normalized(anyPerpendicular(normal));
    const Vec3f y = spun(along, normal, spec.spin);
    const Vec3f x = normalized(cross(y, normal));
    const float lengthScale =
        spec.scale * (spec.restLength >= 0.0f ? spec.restLength : strand.length);
    const float widthScale = scaleWidth(in.strands->widths.get(), spec, strand, lengthScale);
    out.prototype = spec.prototype;
    out.seed = spec.seed;
    out.xAxis = x * widthScale;
    out.yAxis = y * lengthScale;
    out.zAxis = normal * widthScale;
    out.position = p[0];
    out.isScale = true;
    out.inScaleMesh = true;
    out.distance = 0.0f;
}

} // namespace

PlacementInputs placementInputs(const InstanceSet& set, const StrandSet& strands,
                                const ScalpMesh* scalp) {
    // The inputs borrow the set, strands and scalp by pointer, so these must outlive every
    // placement made from them.
    PlacementInputs inputs{&set, &strands, scalp, {}};
    if (set.hasScales())
        inputs.vaneNormals = featherVaneNormals(strands);
    return inputs;
}

bool placeInstanceSpec(const PlacementInputs& inputs, std::size_t spec, uint64_t strand,
                       InstancePlacement& out) {
    const StrandSet& strands = *inputs.strands;
    const uint64_t count = strands.strandPointCount(strand);
    if (count == 0)
        return false;
    const Vec3f* points = strands.strandPoints(strand);
    const StrandView view{points, count, strands.offsets.get()[strand],
                          polylineLength(points, count)};
    const InstanceSpec& s = inputs.set->specs[spec];
    if (s.isScale)
        placeScale(inputs, s, strand, view, out);
    else
        placeInstance(inputs, s, strand, view, out);
    // Filled in here for both paths, since neither placeScale nor placeInstance writes them.
    out.specIndex = spec;
    out.strand = strand;
    return true;
}

} // namespace velloran::detail
