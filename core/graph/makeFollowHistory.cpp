/*
 * Carries past scalp positions from the current pose to the rest pose by turning each point's
 * offset with a pair of frames at its vertex. longestIncidentEdges chooses one edge and one
 * triangle corner per vertex, and vertexFrame uses that same choice on both scalps, so the two
 * frames of a pair correspond. Triangles are read from the current scalp alone, so both scalps
 * must share their topology.
 */
#include "graph/makeFollowHistory.h"

#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

constexpr std::size_t vertexGrain = 1024;

// Per vertex its longest incident edge on the rest points (the first found on ties), as the
// vertex at the edge's other end and the vertex's location as a triangle corner.
void longestIncidentEdges(const ScalpMesh& current, const std::vector<Vec3f>& restPoints,
                          std::vector<int32_t>& otherEnds, std::vector<StrandRoot>& locations) {
    const std::size_t n = current.points().size();
    // Only an edge strictly longer than the best so far is taken, so a vertex with no edge of
    // positive length keeps the other end -1.
    std::vector<float> longest(n, 0.0f);
    otherEnds.assign(n, -1);
    locations.assign(n, StrandRoot{});
    // The (u, v) of a triangle's three corners: u is the weight of the second corner and v that of
    // the third.
    const StrandRoot corners[3] = {{0, 0.0f, 0.0f}, {0, 1.0f, 0.0f}, {0, 0.0f, 1.0f}};
    const auto& triangles = current.triangles();
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int g = 0; g < 3; ++g) {
            const auto a = static_cast<std::size_t>(triangles[t][static_cast<std::size_t>(g)]);
            // Steps 1 and 2 reach both edges at corner g; for g = 2 they lead to corners 0 and 1.
            for (const int step : {1, 2}) {
                const int32_t b = triangles[t][static_cast<std::size_t>((g + step) % 3)];
                const float len = length(restPoints[static_cast<std::size_t>(b)] - restPoints[a]);
                if (len > longest[a]) {
                    longest[a] = len;
                    otherEnds[a] = b;
                    locations[a] = {static_cast<int32_t>(t), corners[g].u, corners[g].v};
                }
            }
        }
}

} // namespace

RigidFrame vertexFrame(const ScalpMesh& scalp, std::size_t j, const std::vector<int32_t>& otherEnds,
                       const std::vector<StrandRoot>& locations) {
    if (otherEnds[j] < 0)
        return {};
    const std::vector<Vec3f>& p = scalp.points();
    return makeRigidFrame(p[j], scalp.normalAt(locations[j]),
                          p[static_cast<std::size_t>(otherEnds[j])] - p[j]);
}

std::shared_ptr<const ScalpHistory> makeFollowHistory(std::shared_ptr<const ScalpHistory> history,
                                                      const ScalpMesh& rest,
                                                      const ScalpMesh& current) {
    const std::vector<Vec3f>& restPoints = rest.points();
    const std::vector<Vec3f>& currentPoints = current.points();
    // Null is tested first, and the size test makes it valid to index both point arrays by the
    // same vertex below.
    if (!history || restPoints.size() != currentPoints.size() || restPoints == currentPoints)
        return history;
    const std::size_t n = currentPoints.size();
    std::vector<int32_t> otherEnds;
    std::vector<StrandRoot> locations;
    longestIncidentEdges(current, restPoints, otherEnds, locations);
    std::vector<RigidFramePair> pairs(n);
    parallelFor(
        0, n,
        [&](std::size_t j) {
            // Current comes first and rest second, so applying the pair turns a vector from the
            // current pose into the rest pose. Each call writes only its own element.
            pairs[j] = {vertexFrame(current, j, otherEnds, locations),
                        vertexFrame(rest, j, otherEnds, locations)};
        },
        vertexGrain);
    std::vector<std::vector<Vec3f>> frames(history->frames.size());
    parallelFor(0, frames.size(), [&](std::size_t f) {
        const std::vector<Vec3f>& source = history->frames[f];
        std::vector<Vec3f>& out = frames[f];
        // Copied first, so a frame with another point count leaves unchanged through the return
        // below.
        out = source;
        if (source.size() != n)
            return;
        for (std::size_t j = 0; j < n; ++j) {
            const Vec3f& q = source[j];
            // An exact match takes the rest point directly and so gains no rounding error.
            // Otherwise, with no turn, a current x of 2, a past x of 3 and a rest x of 0 give 1.
            out[j] = q == currentPoints[j]
                         ? restPoints[j]
                         : restPoints[j] + pairs[j].applyToVector(q - currentPoints[j]);
        }
    });
    // Only positions change; the step and times carry over.
    return makeScalpHistory(history->step, std::move(frames), history->times);
}

} // namespace velloran
