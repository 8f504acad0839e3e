#include "mesh/detail/RegionSearch.h"

#include "mesh/ScalpBvh.h"

namespace velloran::detail {

namespace {

// boxDistanceSquared to the nearest point of the region, step for step: each gap is computed
// from the region's bound nearer the box, so rounding, being monotonic, keeps it at most the gap
// from any point of the region.
float distanceToRegionSquared(const Box3f& box, const Box3f& region) {
    const auto gap = [](float lo, float hi, float regionLo, float regionHi) {
        float g = lo - regionHi;
        if (regionLo - hi > g)
            g = regionLo - hi;
        return g > 0.0f ? g : 0.0f;
    };
    const float gx = gap(box.min.x, box.max.x, region.min.x, region.max.x);
    const float gy = gap(box.min.y, box.max.y, region.min.y, region.max.y);
    const float gz = gap(box.min.z, box.max.z, region.min.z, region.max.z);
    return gx * gx + gy * gy + gz * gz;
}

bool regionHolds(const Box3f& region, const Vec3f& p) {
    return region.min.x <= p.x && p.x <= region.max.x && region.min.y <= p.y &&
           p.y <= region.max.y && region.min.z <= p.z && p.z <= region.max.z;
}

} // namespace

RegionSearch regionSearch(const ScalpMesh& mesh, const Box3f& region, float maxDistance) {
    RegionSearch search;
    search.mesh = &mesh;
    search.region = region;
    search.limitSquared = distanceLimitSquared(maxDistance);
    if (mesh.triangles().empty())
        return search;
    // The tree closestPoint walks packed; a refit without its fresh tree takes the guarded
    // search every time.
    const ScalpMesh::FittedBvh& primary = mesh.bvh();
    if (!primary.refitted)
        search.tree = &primary;
    else if (mesh.hasFreshBvh())
        search.tree = &mesh.freshBvh();
    else
        return search;
    const auto& nodes = search.tree->tree->nodes;
    const auto& bounds = search.tree->bounds;
    uint32_t node = 0;
    while (nodes[node].count == 0) {
        const uint32_t first = nodes[node].first;
        const bool near0 = !(distanceToRegionSquared(bounds[first], region) >= search.limitSquared);
        const bool near1 =
            !(distanceToRegionSquared(bounds[first + 1], region) >= search.limitSquared);
        if (near0 == near1)
            break;
        node = near0 ? first : first + 1;
    }
    search.start = node;
    return search;
}

SurfacePoint closestPointFrom(const RegionSearch& search, const Vec3f& p, float maxDistance,
                              const KnownCandidate* known, int knownCount) {
    const ScalpMesh& mesh = *search.mesh;
    const float limitSquared = distanceLimitSquared(maxDistance);
    if (!search.tree || !regionHolds(search.region, p) || !(limitSquared <= search.limitSquared))
        return mesh.closestPoint(p, maxDistance);
    const PackedNearest best =
        nearestInPacked(*search.tree, search.start, p, limitSquared, known, knownCount);
    if (best.triangle < 0)
        return {};
    SurfacePoint s;
    s.location = {best.triangle, best.weights.u, best.weights.v};
    s.position = best.position;
    s.normal = mesh.normalAt(s.location);
    return s;
}

} // namespace velloran::detail
