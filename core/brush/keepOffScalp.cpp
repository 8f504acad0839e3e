/*
 * Rebuilds a polyline from root to tip, setting each point one original segment length from its
 * already corrected predecessor and bending the step along the surface where it would end too low.
 * Segment lengths are kept this way, and a correction carries on to the points after it.
 */
#include "brush/keepOffScalp.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"

#include <cmath>

namespace velloran {
namespace {

// The height of a candidate above its nearest surface point is too low.
bool tooLow(const Vec3f& candidate, const SurfacePoint& surface, float clearance, Vec3f* normal) {
    *normal = normalized(surface.normal);
    // The height is signed, negative below the surface; the small tolerance keeps rounding from
    // flagging a point that lies at the clearance.
    return dot(candidate - surface.position, *normal) < clearance - 1e-5f;
}

} // namespace

std::vector<Vec3f> keepOffScalp(const std::vector<Vec3f>& points, const ScalpMesh& scalp,
                                float clearance) {
    if (points.size() < 2 || scalp.triangles().empty())
        return points;
    std::vector<Vec3f> out(points.size());
    out[0] = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec3f prev = out[i - 1];
        const float len = length(points[i] - points[i - 1]);
        // Aiming at the original point brings the line back to its course after a bend. If the
        // predecessor already sits there, the original segment gives the direction.
        Vec3f dir = normalized(points[i] - prev);
        if (dir == Vec3f{})
            dir = normalized(points[i] - points[i - 1]);
        Vec3f candidate = prev + dir * len;
        // Each query reaches no farther than a segment and the clearance.
        const float reach = len + clearance + 1e-4f;
        SurfacePoint surface = scalp.closestPoint(candidate, reach);
        Vec3f n;
        if (surface.location.face >= 0 && tooLow(candidate, surface, clearance, &n)) {
            // Removes the part of dir along the normal: (0.6, -0.8, 0) over normal (0, 1, 0)
            // leaves (0.6, 0, 0). A step straight into the surface leaves nothing, so any tangent
            // serves.
            Vec3f along = dir - n * dot(dir, n);
            if (length(along) < 1e-6f)
                along = anyPerpendicular(n);
            candidate = prev + normalized(along) * len;
            for (int pass = 0; pass < 2; ++pass) {
                surface = scalp.closestPoint(candidate, reach);
                // The face is tested first because tooLow reads the surface; it also renews n,
                // which the aim below uses.
                if (surface.location.face < 0 || !tooLow(candidate, surface, clearance, &n))
                    break;
                const Vec3f aim = normalized(surface.position + n * clearance - prev);
                if (aim == Vec3f{})
                    break;
                // Scaling to len may stop short of the aimed point or pass it, hence the second
                // pass.
                candidate = prev + aim * len;
            }
        }
        out[i] = candidate;
    }
    return out;
}

} // namespace velloran
