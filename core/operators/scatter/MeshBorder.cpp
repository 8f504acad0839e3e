/*
 * Finds the open edges of a triangle mesh and answers which of them is nearest a point. The
 * constructor lists every triangle side under a key that ignores its direction, sorts the list so
 * that shared sides become neighbours, and keeps the sides that occur once. Each kept edge is
 * sampled into a grid, and nearestEdge compares those samples, so its answer is as fine as the
 * sampling.
 */
#include "operators/scatter/MeshBorder.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

struct EdgeUse {
    // Putting the smaller vertex first gives two triangles that run along a side in opposite
    // directions the same key.
    uint64_t pair; // smaller vertex << 32 | larger vertex
    uint32_t triangle;
};

std::vector<EdgeUse> edgeUses(const ScalpMesh& mesh) {
    std::vector<EdgeUse> uses;
    uses.reserve(mesh.triangles().size() * 3);
    for (std::size_t t = 0; t < mesh.triangles().size(); ++t) {
        const ScalpMesh::Triangle& tri = mesh.triangles()[t];
        for (int k = 0; k < 3; ++k) {
            const auto a = static_cast<uint32_t>(tri[k]);
            const auto b = static_cast<uint32_t>(tri[(k + 1) % 3]);
            uses.push_back(
                {uint64_t{std::min(a, b)} << 32 | std::max(a, b), static_cast<uint32_t>(t)});
        }
    }
    // By pair, then triangle: the last of a run is the last triangle that used the pair.
    std::sort(uses.begin(), uses.end(), [](const EdgeUse& x, const EdgeUse& y) {
        return x.pair != y.pair ? x.pair < y.pair : x.triangle < y.triangle;
    });
    return uses;
}

int32_t remainingCorner(const ScalpMesh::Triangle& tri, int32_t a, int32_t b) {
    for (const int32_t corner : tri)
        if (corner != a && corner != b)
            return corner;
    return tri[0];
}

} // namespace

MeshBorder::MeshBorder(const ScalpMesh& mesh, float spacing, float cellSize) {
    const std::vector<EdgeUse> uses = edgeUses(mesh);
    const std::vector<Vec3f>& points = mesh.points();
    const double step = std::max(static_cast<double>(spacing), 1e-9);
    for (std::size_t i = 0; i < uses.size();) {
        // [i, end) is the run of uses of one pair. A run of 1 is an open edge; sides shared by two
        // or more triangles are passed over.
        std::size_t end = i + 1;
        while (end < uses.size() && uses[end].pair == uses[i].pair)
            ++end;
        if (end - i == 1) {
            const auto a = static_cast<int32_t>(uses[i].pair >> 32);
            const auto b = static_cast<int32_t>(uses[i].pair & 0xffffffffu);
            const int32_t c = remainingCorner(mesh.triangles()[uses[i].triangle], a, b);
            const Vec3f A = points[a];
            const Vec3f e = points[b] - A;
            const Vec3f toC = points[c] - A;
            const float e2 = dot(e, e);
            // An edge without length, or a triangle without area, has no inward direction and is
            // left out of edges and samples alike.
            if (e2 > 0.0f) {
                // Removes the part of toC along the edge, leaving the perpendicular into the
                // triangle. With e = (2, 0, 0) and toC = (1, 3, 0), w is (0, 3, 0).
                const Vec3f w = toC - e * (dot(toC, e) / e2);
                const float wLength = length(w);
                if (wLength > 0.0f) {
                    // Length 1 at spacing 0.3 gives floor(3.33) + 1 = 4 steps, so 5 samples 0.25
                    // apart, both ends included. The cap is applied in double, before the cast,
                    // because a tiny spacing could give a count no uint32_t holds.
                    const auto count = static_cast<uint32_t>(std::min(
                        std::floor(std::sqrt(static_cast<double>(e2)) / step) + 1.0, 4096.0));
                    // Taken before the edge is pushed below, so it is the index that edge will
                    // get.
                    const auto edge = static_cast<uint32_t>(edges.size());
                    for (uint32_t k = 0; k <= count; ++k) {
                        samples.push_back(A +
                                          e * (static_cast<float>(k) / static_cast<float>(count)));
                        sampleEdge.push_back(edge);
                    }
                    edges.push_back({A, points[b], w / wLength});
                }
            }
        }
        i = end;
    }
    if (!samples.empty())
        grid.emplace(samples, cellSize);
}

int64_t MeshBorder::nearestEdge(const Vec3f& p) const {
    if (!grid)
        return -1;
    float best = std::numeric_limits<float>::infinity();
    int64_t edge = -1;
    grid->forEachNear(p, [&](uint32_t sample) {
        const Vec3f d = samples[sample] - p;
        const float d2 = dot(d, d);
        const int64_t candidate = sampleEdge[sample];
        // Neighbouring edges both sample their common vertex, so exact ties do occur; the index
        // rule makes the answer independent of the order in which the grid visits samples.
        if (d2 < best || (d2 == best && candidate < edge)) {
            best = d2;
            edge = candidate;
        }
        return true;
    });
    return edge;
}

} // namespace velloran
