/*
 * Builds a coloured triangle shell just off the scalp from one or four map values per scalp point.
 * After the size check the normals are gathered from the triangles and the bounds give the push
 * distance; one loop then writes position and colour per point. Display vertex i is scalp point i,
 * which is why the triangle corners serve as indices without remapping.
 */
#include "display/scalpDisplayMesh.h"

#include "display/DisplayInputs.h"
#include "display/detail/putVec.h"
#include "display/mapTexelColor.h"
#include "mesh/ScalpMesh.h"
#include "strands/clamp01.h"

#include <algorithm>
#include <array>

namespace velloran {

namespace {

// Area-weighted: each triangle adds its unnormalised cross product to its corners.
std::vector<Vec3f> areaWeightedNormals(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& p = scalp.points();
    std::vector<Vec3f> normals(p.size());
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        const auto a = static_cast<std::size_t>(t[0]);
        const auto b = static_cast<std::size_t>(t[1]);
        const auto c = static_cast<std::size_t>(t[2]);
        // The cross product is twice the triangle's area long, so a triangle of area 3 pulls a
        // shared corner three times as hard as one of area 1.
        const Vec3f n = cross(p[b] - p[a], p[c] - p[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3f& n : normals)
        n = normalized(n);
    return normals;
}

float boundingDiagonal(const std::vector<Vec3f>& points) {
    // Reads the first point, so the caller must have ruled out an empty list.
    Vec3f lo = points.front();
    Vec3f hi = points.front();
    for (const Vec3f& q : points) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    return length(hi - lo);
}

} // namespace

DisplayGeometry scalpDisplayMesh(const ScalpMesh* scalp, const ScalpMapView& map) {
    DisplayGeometry g;
    // Any count but 4 is read as one value per point: 10 points need 40 values or 10.
    const std::size_t channels = map.channels == 4 ? 4 : 1;
    if (!scalp || !map.values || map.values->size() != channels * scalp->points().size())
        return g;
    g.triangles = true;
    const std::vector<Vec3f>& points = scalp->points();
    if (points.empty())
        return g;
    const std::vector<Vec3f> normals = areaWeightedNormals(*scalp);
    // A diagonal of 2 gives a push of 0.003; the floor keeps the distance above zero when all
    // points coincide.
    const float offset = 0.0015f * std::max(boundingDiagonal(points), 1e-6f);
    const float* values = map.values->data();
    g.positions.resize(3 * points.size());
    g.colors.resize(4 * points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        detail::putVec(g.positions.data() + 3 * i, points[i] + normals[i] * offset);
        const float* w = values + channels * i;
        const std::array<float, 4> texel = channels == 4
                                               ? std::array<float, 4>{w[0], w[1], w[2], w[3]}
                                               : std::array<float, 4>{w[0], w[0], w[0], w[0]};
        const Vec3f rgb = mapTexelColor(map, texel);
        float* color = g.colors.data() + 4 * i;
        color[0] = clamp01(rgb.x);
        color[1] = clamp01(rgb.y);
        color[2] = clamp01(rgb.z);
        color[3] = 1.0f;
    }
    g.indices.reserve(3 * scalp->triangles().size());
    for (const ScalpMesh::Triangle& t : scalp->triangles())
        for (const int32_t corner : t)
            g.indices.push_back(static_cast<uint32_t>(corner));
    return g;
}

} // namespace velloran
