#include "operators/cutStrandAtMesh.h"

#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran {

namespace {

// A root within this of the surface counts as on it, hence outside: relative to the root's
// magnitude (float spacing there) and to the first segment.
float surfaceTolerance(const Vec3f& root, const Vec3f& next) {
    const float magnitude = std::max({std::fabs(root.x), std::fabs(root.y), std::fabs(root.z)});
    return std::max(4e-6f * magnitude, 1e-4f * length(next - root));
}

bool rootInside(const Vec3f* p, const ScalpMesh& mesh) {
    const SurfacePoint sp = mesh.closestPoint(p[0], std::numeric_limits<float>::infinity());
    return sp.location.face >= 0 &&
           dot(p[0] - sp.position, sp.normal) < -surfaceTolerance(p[0], p[1]);
}

// The arc length of the first crossing along the strand, or a negative value for none. The
// first ray starts a little above the root, so that a root lying on the mesh is no crossing.
float firstCrossing(const Vec3f* p, uint64_t n, const ScalpMesh& mesh) {
    float acc = 0.0f;
    for (uint64_t j = 1; j < n; ++j) {
        const Vec3f d = p[j] - p[j - 1];
        const float len = length(d);
        if (len == 0.0f)
            continue;
        const float g = j == 1 ? 1e-4f : 0.0f;
        float h = 0.0f;
        if (mesh.intersectRay(p[j - 1] + g * d, (1.0f - g) * d, nullptr, &h) && h <= 1.0f)
            return ((1.0f - g) * h + g) * len + acc;
        acc += len;
    }
    return -1.0f;
}

} // namespace

void cutStrandAtMesh(StrandSet& strands, uint64_t i, const ScalpMesh& mesh, bool inside,
                     float offset) {
    const uint64_t n = strands.strandPointCount(i);
    if (n < 2)
        return;
    Vec3f* p = strands.mutableStrandPoints(i);
    if (rootInside(p, mesh) != inside) {
        std::fill(p + 1, p + n, p[0]);
        return;
    }
    const float crossing = firstCrossing(p, n, mesh);
    if (crossing < 0.0f)
        return;
    const float total = polylineLength(p, n);
    if (!(total > 0.0f))
        return;
    const float kept = std::max(0.0f, crossing - offset) / total;
    // Grows to the longest strand a thread meets, then is reused.
    thread_local std::vector<Vec3f> copy;
    copy.assign(p, p + n);
    resamplePolylineInto(copy.data(), n, p, n, std::min(1.0f, kept));
}

} // namespace velloran
