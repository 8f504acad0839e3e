/*
 * Carries per-vertex map values from one scalp to another. Each vertex of the new scalp is located
 * on a triangle of the old one, and the three corner values are blended there by barycentric
 * weights. The transfer's method and the rest poses decide which points and surface locations go
 * into the lookup. The map's size is checked before the parallel loop indexes into it.
 */
#include "images/projectVertexMap.h"

#include "images/RestPoseTransfer.h"
#include "images/mapChannels.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velloran {

// Gives each vertex a location at a corner of a triangle that uses it; a vertex no triangle uses
// keeps a default StrandRoot.
std::vector<StrandRoot> vertexCornerLocations(const ScalpMesh& scalp) {
    std::vector<StrandRoot> locations(scalp.points().size());
    const auto& triangles = scalp.triangles();
    // Walking backwards makes the lowest triangle the last to write: a vertex shared by triangles
    // 2 and 7 ends up on 2. Corners 0, 1 and 2 are (0, 0), (1, 0) and (0, 1).
    for (std::size_t t = triangles.size(); t-- > 0;)
        for (int k = 2; k >= 0; --k)
            locations[static_cast<std::size_t>(triangles[t][static_cast<std::size_t>(k)])] = {
                static_cast<int32_t>(t), k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
    return locations;
}

std::vector<float> projectVertexMap(const std::vector<float>& values, int32_t channels,
                                    const ScalpTransfer& transfer) {
    checkMapChannels(channels, "projectVertexMap");
    const ScalpMesh& oldScalp = transfer.oldScalp();
    const ScalpMesh& newScalp = transfer.newScalp();
    const auto c = static_cast<std::size_t>(channels);
    if (values.size() != c * oldScalp.points().size())
        throw std::invalid_argument("the map has " + std::to_string(values.size() / c) +
                                    " vertices' values and the old scalp " +
                                    std::to_string(oldScalp.points().size()) + " vertices");
    if (oldScalp.triangles().empty())
        throw std::invalid_argument("the old scalp has no faces");
    const RestPoseTransfer rest(transfer);
    const ScalpTransfer& used = rest.used(transfer);
    const std::vector<Vec3f>& queries = rest.active ? newScalp.restPoints() : newScalp.points();
    // Only the uv method gets real locations; the others get defaults, one for each query so that
    // locations[i] stays in range.
    const std::vector<StrandRoot> locations = used.method() == TransferMethod::uv
                                                  ? vertexCornerLocations(newScalp)
                                                  : std::vector<StrandRoot>(queries.size());
    std::vector<float> result(c * queries.size(), 0.0f);
    parallelFor(
        0, queries.size(),
        [&](std::size_t i) {
            const SurfacePoint hit = used.locate(queries[i], locations[i]);
            // The result was filled with 0, so a vertex without a match is 0 in every channel,
            // alpha included.
            if (hit.location.face < 0)
                return;
            const auto& tri = oldScalp.triangles()[static_cast<std::size_t>(hit.location.face)];
            const float u = hit.location.u, v = hit.location.v;
            for (std::size_t k = 0; k < c; ++k) {
                // The corner weights sum to 1: u = 0.25 and v = 0.5 leave 0.25 for the first
                // corner, so values 0, 1 and 1 blend to 0.75.
                const float blended =
                    (1.0f - u - v) * values[c * static_cast<std::size_t>(tri[0]) + k] +
                    u * values[c * static_cast<std::size_t>(tri[1]) + k] +
                    v * values[c * static_cast<std::size_t>(tri[2]) + k];
                result[c * i + k] = std::clamp(blended, 0.0f, 1.0f);
            }
        },
        256);
    return result;
}

std::vector<float> projectVertexMap(const std::vector<float>& values, int32_t channels,
                                    const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                                    const BoundsFit& transform) {
    return projectVertexMap(values, channels, ScalpTransfer(oldScalp, newScalp, transform));
}

} // namespace velloran
