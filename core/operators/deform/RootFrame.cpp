/*
 * Builds the frame at a strand's root by trying sources in turn, first for the normal and then for
 * u, and completes it with their cross product. Each candidate for u is projected onto the tangent
 * plane and passed over when almost nothing of it remains there.
 */
#include "operators/deform/RootFrame.h"

#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "strands/StrandFrames.h"

namespace velloran {

namespace {

bool onTriangle(const ScalpMesh* scalp, const StrandRoot& root) {
    return scalp && root.face >= 0 && static_cast<uint64_t>(root.face) < scalp->triangles().size();
}

Vec3f inPlane(const Vec3f& v, const Vec3f& normal) { return v - normal * dot(normal, v); }

} // namespace

Vec3f firstSegmentDirection(const Vec3f* points, uint64_t count) {
    for (uint64_t k = 1; k < count; ++k) {
        const Vec3f d = points[k] - points[0];
        const float len = length(d);
        if (len > 1e-12f)
            return d / len;
    }
    return {};
}

RootFrame rootFrame(const ScalpMesh* scalp, const StrandRoot& root, const Vec3f* points,
                    uint64_t count, const Vec3f& fallback, bool useUv) {
    RootFrame frame;
    if (onTriangle(scalp, root)) {
        frame.normal = normalized(scalp->normalAt(root));
        frame.onScalp = true;
    } else {
        frame.normal = firstSegmentDirection(points, count);
    }
    // A unit normal passes this easily; it catches the zero direction of a strand whose points all
    // coincide.
    if (length(frame.normal) < 0.5f)
        frame.normal = {0.0f, 1.0f, 0.0f};
    Vec3f w;
    if (useUv && frame.onScalp && !scalp->cornerUvs().empty())
        w = inPlane(uvTangent(*scalp, static_cast<uint64_t>(root.face)), frame.normal);
    // Written as a negation so that a NaN length also falls through to the next candidate.
    if (!(length(w) > 1e-6f))
        w = inPlane(fallback, frame.normal);
    if (!(length(w) > 1e-6f))
        w = anyPerpendicular(frame.normal);
    frame.u = normalized(w);
    frame.across = cross(frame.u, frame.normal);
    return frame;
}

} // namespace velloran
