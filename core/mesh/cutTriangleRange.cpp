/*
 * Points are renumbered in two passes over one table: the range's corners mark the points they
 * use, then a walk in point order turns each mark into a new index. Triangles are rewritten
 * through that table, while per-corner data is cut as one slice, three entries per triangle. The
 * sub-mesh is built from points and triangles first, and optional attributes are attached
 * afterwards.
 */
#include "mesh/cutTriangleRange.h"

#include "mesh/ScalpMesh.h"
#include "mesh/detail/polygonsInRange.h"

#include <algorithm>

namespace velloran {

ScalpMesh cutTriangleRange(const ScalpMesh& mesh, std::size_t first, std::size_t count) {
    const std::size_t T = mesh.triangles().size();
    first = std::min(first, T);
    // Comparing with T - first instead of adding count to first keeps a huge count from wrapping:
    // with T = 10 and first = 8, a count of 5 becomes 2.
    count = std::min(T - first, count);
    const std::size_t end = first + count;
    const auto cornerBegin = static_cast<std::ptrdiff_t>(3 * first);
    const auto cornerEnd = static_cast<std::ptrdiff_t>(3 * end);

    const std::vector<Vec3f>& points = mesh.points();
    const std::vector<Vec3f>& rest = mesh.restPoints();
    std::vector<int32_t> newIndex(points.size(), -1);
    for (std::size_t t = first; t < end; ++t)
        for (const int32_t v : mesh.triangles()[t])
            newIndex[v] = 0;
    std::vector<Vec3f> subPoints, subRest;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (newIndex[i] < 0)
            continue;
        // Used points 2, 5 and 7 become 0, 1 and 2; subRest grows in step, so both share the new
        // indices.
        newIndex[i] = static_cast<int32_t>(subPoints.size());
        subPoints.push_back(points[i]);
        if (!rest.empty())
            subRest.push_back(rest[i]);
    }
    std::vector<ScalpMesh::Triangle> triangles;
    triangles.reserve(count);
    for (std::size_t t = first; t < end; ++t) {
        const ScalpMesh::Triangle& tri = mesh.triangles()[t];
        triangles.push_back({newIndex[tri[0]], newIndex[tri[1]], newIndex[tri[2]]});
    }

    ScalpMesh sub(std::move(subPoints), std::move(triangles));
    if (!mesh.cornerUvs().empty())
        sub.setCornerUvs(
            {mesh.cornerUvs().begin() + cornerBegin, mesh.cornerUvs().begin() + cornerEnd});
    for (const std::string& name : mesh.colorSetNames()) {
        const std::vector<ScalpMesh::Color>& colors = *mesh.colorSet(name);
        if (colors.size() >= 3 * end)
            sub.setColorSet(name, {colors.begin() + cornerBegin, colors.begin() + cornerEnd});
    }
    if (!rest.empty())
        sub.setRestPoints(std::move(subRest));
    if (!mesh.polygons().empty())
        sub.setPolygons(detail::polygonsInRange(mesh.polygons(), first, count));
    if (mesh.subdivisionLevels() > 0 || !mesh.subdivisionSource().empty())
        sub.setSubdivision(mesh.subdivisionLevels(), mesh.subdivisionSource());
    return sub;
}

} // namespace velloran
