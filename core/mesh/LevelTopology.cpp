#include "mesh/LevelTopology.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cstddef>

namespace velloran {

namespace {

constexpr std::size_t kGrain = 4096;

// Sorts one group of face-vertices sharing their smaller edge vertex by the larger one,
// keeping ascending face-vertex order among equal keys. Groups hold a vertex's valence worth of
// entries, so insertion sort is the fast case.
void sortGroupByHigh(int32_t* first, int32_t* last, const std::vector<int32_t>& high) {
    const auto byHigh = [&high](int32_t a, int32_t b) { return high[a] < high[b]; };
    if (last - first > 32) {
        std::stable_sort(first, last, byHigh);
        return;
    }
    for (int32_t* i = first + 1; i < last; ++i) {
        const int32_t k = *i;
        int32_t* j = i;
        for (; j > first && high[*(j - 1)] > high[k]; --j)
            *j = *(j - 1);
        *j = k;
    }
}

std::vector<int32_t> runningSum(const std::vector<int32_t>& counts) {
    std::vector<int32_t> offsets(counts.size() + 1, 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        offsets[i + 1] = offsets[i] + counts[i];
    return offsets;
}

} // namespace

LevelTopology LevelTopology::build(PolygonMesh mesh, int32_t vertexCount) {
    LevelTopology topo;
    topo.vertexCount = vertexCount;
    topo.polygons = std::move(mesh);
    const std::vector<int32_t>& offsets = topo.polygons.offsets;
    const std::vector<int32_t>& indices = topo.polygons.indices;
    const std::size_t faceCount = topo.polygons.faceCount();
    const std::size_t fvCount = indices.size();
    const std::size_t V = static_cast<std::size_t>(vertexCount);

    // Each face-vertex's face and the two ends of the edge to its next face-vertex.
    std::vector<int32_t> fvFace(fvCount), low(fvCount), high(fvCount);
    parallelFor(
        0, faceCount,
        [&](std::size_t f) {
            const int32_t begin = offsets[f], end = offsets[f + 1];
            for (int32_t k = begin; k < end; ++k) {
                const int32_t next = k + 1 < end ? k + 1 : begin;
                const int32_t a = indices[k], b = indices[next];
                fvFace[k] = static_cast<int32_t>(f);
                low[k] = std::min(a, b);
                high[k] = std::max(a, b);
            }
        },
        kGrain);

    // Records in (low, high, face-vertex) order: a stable counting sort by the low end, then
    // each low group by the high end. Linear where a general sort of packed keys is not.
    std::vector<int32_t> groupStart(V + 1, 0);
    for (std::size_t k = 0; k < fvCount; ++k)
        ++groupStart[low[k] + 1];
    for (std::size_t v = 0; v < V; ++v)
        groupStart[v + 1] += groupStart[v];
    std::vector<int32_t> order(fvCount);
    {
        std::vector<int32_t> cursor(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t k = 0; k < fvCount; ++k)
            order[cursor[low[k]]++] = static_cast<int32_t>(k);
    }
    parallelFor(
        0, V,
        [&](std::size_t v) {
            sortGroupByHigh(order.data() + groupStart[v], order.data() + groupStart[v + 1], high);
        },
        kGrain);

    // Each run of equal keys is one edge.
    std::vector<int32_t> runStart;
    runStart.reserve(fvCount / 2 + 2);
    for (std::size_t i = 0; i < fvCount; ++i) {
        const int32_t k = order[i];
        if (i == 0 || low[k] != low[order[i - 1]] || high[k] != high[order[i - 1]])
            runStart.push_back(static_cast<int32_t>(i));
    }
    const std::size_t E = runStart.size();
    runStart.push_back(static_cast<int32_t>(fvCount));
    topo.edgeCount = static_cast<int32_t>(E);

    topo.edgeVertices.resize(2 * E);
    topo.edgeFaces.resize(2 * E);
    topo.faceVertexEdge.assign(fvCount, -1);
    parallelFor(
        0, E,
        [&](std::size_t e) {
            const int32_t first = runStart[e], last = runStart[e + 1];
            const int32_t k0 = order[first];
            const int32_t f0 = fvFace[k0];
            const int32_t next0 = k0 + 1 < offsets[f0 + 1] ? k0 + 1 : offsets[f0];
            topo.edgeVertices[2 * e] = indices[k0];
            topo.edgeVertices[2 * e + 1] = indices[next0];
            const bool manifold = last - first == 2 && low[k0] != high[k0];
            topo.edgeFaces[2 * e] = f0;
            topo.edgeFaces[2 * e + 1] = manifold ? fvFace[order[first + 1]] : -1;
            for (int32_t i = first; i < last; ++i)
                topo.faceVertexEdge[order[i]] = static_cast<int32_t>(e);
        },
        kGrain);

    // Vertex-edge adjacency over the non-degenerate edges, in edge order.
    std::vector<int32_t> edgeUses(V, 0), boundaryUses(V, 0);
    for (std::size_t e = 0; e < E; ++e) {
        const int32_t a = topo.edgeVertices[2 * e], b = topo.edgeVertices[2 * e + 1];
        if (a == b)
            continue;
        ++edgeUses[a];
        ++edgeUses[b];
        if (topo.edgeFaces[2 * e + 1] < 0) {
            ++boundaryUses[a];
            ++boundaryUses[b];
        }
    }
    topo.vertexEdgeOffsets = runningSum(edgeUses);
    topo.vertexNeighbours.resize(static_cast<std::size_t>(topo.vertexEdgeOffsets[V]));
    topo.boundaryNeighbours.assign(2 * V, -1);
    {
        std::vector<int32_t> cursor(topo.vertexEdgeOffsets.begin(),
                                    topo.vertexEdgeOffsets.end() - 1);
        const auto addBoundaryNeighbour = [&topo](int32_t v, int32_t other) {
            int32_t* slots = &topo.boundaryNeighbours[2 * static_cast<std::size_t>(v)];
            if (slots[0] < 0)
                slots[0] = other;
            else if (slots[1] < 0)
                slots[1] = other;
        };
        for (std::size_t e = 0; e < E; ++e) {
            const int32_t a = topo.edgeVertices[2 * e], b = topo.edgeVertices[2 * e + 1];
            if (a == b)
                continue;
            topo.vertexNeighbours[cursor[a]++] = b;
            topo.vertexNeighbours[cursor[b]++] = a;
            if (topo.edgeFaces[2 * e + 1] < 0) {
                addBoundaryNeighbour(a, b);
                addBoundaryNeighbour(b, a);
            }
        }
    }

    // Vertex-face incidence, one entry per use, in face-vertex order.
    std::vector<int32_t> faceUses(V, 0);
    for (std::size_t k = 0; k < fvCount; ++k)
        ++faceUses[indices[k]];
    topo.vertexFaceOffsets = runningSum(faceUses);
    topo.vertexFaces.resize(fvCount);
    {
        std::vector<int32_t> cursor(topo.vertexFaceOffsets.begin(),
                                    topo.vertexFaceOffsets.end() - 1);
        for (std::size_t k = 0; k < fvCount; ++k)
            topo.vertexFaces[cursor[indices[k]]++] = fvFace[k];
    }

    topo.vertexKind.resize(V);
    parallelFor(
        0, V,
        [&](std::size_t v) {
            const int32_t uses = faceUses[v], boundary = boundaryUses[v];
            VertexKind kind = VertexKind::Smooth;
            if (uses == 0 || boundary > 2)
                kind = VertexKind::Corner;
            else if (boundary == 2)
                kind = uses == 1 ? VertexKind::Corner : VertexKind::Boundary;
            topo.vertexKind[v] = kind;
        },
        kGrain);
    return topo;
}

PolygonMesh LevelTopology::refinedPolygons() const {
    const std::size_t faceCount = polygons.faceCount();
    const std::size_t fvCount = polygons.indices.size();
    PolygonMesh next;
    next.offsets.resize(fvCount + 1);
    next.indices.resize(4 * fvCount);
    parallelFor(
        0, fvCount + 1, [&](std::size_t i) { next.offsets[i] = static_cast<int32_t>(4 * i); },
        kGrain);
    parallelFor(
        0, faceCount,
        [&](std::size_t f) {
            for (int32_t k = polygons.offsets[f]; k < polygons.offsets[f + 1]; ++k) {
                const std::array<int32_t, 4> quad = childQuad(f, k);
                std::copy(quad.begin(), quad.end(),
                          next.indices.begin() + 4 * static_cast<std::ptrdiff_t>(k));
            }
        },
        kGrain);
    return next;
}

} // namespace velloran
