/*
 * Builds the connectivity tables of a polygon mesh: edges with their faces, vertex neighbours,
 * vertex faces and a kind for each vertex. Edges are found by sorting face-vertices by their two
 * end vertices, so that equal keys lie side by side and form one edge. Counts become running sums
 * before data is filled in, which gives each vertex its own slice and lets the parallel loops
 * write without locks. The neighbour tables and vertex kinds read the finished edge tables, so
 * they must come after them. The polygons can then be split into the next level, an all-quad mesh.
 */
#include "mesh/LevelTopology.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace velloran {

namespace {

constexpr std::size_t kTopologyGrain = 4096;

// Face and next face-vertex of each face-vertex. Refined levels are all quads, where both
// follow from the index, so only a cage needs the per-face-vertex face table.
class FaceVertexWalk {
public:
    explicit FaceVertexWalk(const PolygonMesh& mesh) : mesh_(mesh) {
        const std::size_t F = mesh.faceCount();
        // Comparing the final offset too means that the last face is also checked to have four
        // corners. The first mismatch ends the loop and selects the table path.
        for (std::size_t f = 0; f <= F && quads_; ++f)
            quads_ = mesh.offsets[f] == static_cast<int32_t>(4 * f);
        if (quads_)
            return;
        face_.resize(mesh.indices.size());
        parallelFor(
            0, F,
            [&](std::size_t f) {
                std::fill(face_.begin() + mesh.offsets[f], face_.begin() + mesh.offsets[f + 1],
                          static_cast<int32_t>(f));
            },
            kTopologyGrain);
    }

    int32_t face(int32_t k) const { return quads_ ? k >> 2 : face_[k]; }
    int32_t next(int32_t k) const {
        // Corners of a quad start at a multiple of 4, so k = 7 wraps to 4.
        if (quads_)
            return (k & 3) == 3 ? k - 3 : k + 1;
        const int32_t f = face_[k];
        return k + 1 < mesh_.offsets[f + 1] ? k + 1 : mesh_.offsets[f];
    }
    // The edge from k to its next face-vertex as (smaller vertex, larger vertex).
    std::pair<int32_t, int32_t> ends(int32_t k) const {
        // Ordering the ends makes the key independent of direction: faces that walk an edge as 5
        // to 2 and as 2 to 5 both give (2, 5).
        const int32_t a = mesh_.indices[k], b = mesh_.indices[next(k)];
        return {std::min(a, b), std::max(a, b)};
    }

private:
    const PolygonMesh& mesh_;
    bool quads_ = true;
    std::vector<int32_t> face_;
};

// Sorts one group of face-vertices sharing their smaller edge vertex by the larger one, then by
// face-vertex, writing the larger ends beside them; returns the number of runs (edges) in it.
// Groups hold about a vertex's valence of entries, so insertion sort is the fast case.
int32_t sortGroup(int32_t* order, int32_t* high, int32_t n, const FaceVertexWalk& walk) {
    if (n == 0)
        return 0;
    for (int32_t i = 0; i < n; ++i)
        high[i] = walk.ends(order[i]).second;
    // Both branches sort by the same pair of keys, so the result does not depend on the group
    // size. For example, high {7, 3, 7} with order {4, 9, 12} becomes {3, 7, 7} with {9, 4, 12},
    // which is 2 runs.
    if (n > 32) {
        std::vector<std::pair<int32_t, int32_t>> keyed(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            keyed[i] = {high[i], order[i]};
        std::sort(keyed.begin(), keyed.end());
        for (int32_t i = 0; i < n; ++i)
            std::tie(high[i], order[i]) = keyed[i];
    } else {
        for (int32_t i = 1; i < n; ++i) {
            const int32_t h = high[i], k = order[i];
            int32_t j = i;
            for (; j > 0 && (high[j - 1] > h || (high[j - 1] == h && order[j - 1] > k)); --j) {
                high[j] = high[j - 1];
                order[j] = order[j - 1];
            }
            high[j] = h;
            order[j] = k;
        }
    }
    int32_t runs = 1;
    for (int32_t i = 1; i < n; ++i)
        runs += high[i] != high[i - 1];
    return runs;
}

// The result has one entry more than the counts, so slice i is [offsets[i], offsets[i + 1]) even
// for the last one: {2, 0, 3} gives {0, 2, 2, 5}.
std::vector<int32_t> runningSum(const std::vector<int32_t>& counts) {
    std::vector<int32_t> offsets(counts.size() + 1, 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        offsets[i + 1] = offsets[i] + counts[i];
    return offsets;
}

} // namespace

// Each index in the mesh must lie in 0 to vertexCount - 1, because indices address arrays of that
// length directly. Vertices that no face uses are allowed and get empty slices.
LevelTopology LevelTopology::build(PolygonMesh mesh, int32_t vertexCount) {
    LevelTopology topo;
    topo.vertexCount = vertexCount;
    topo.polygons = std::move(mesh);
    const std::vector<int32_t>& indices = topo.polygons.indices;
    const int32_t fvCount = static_cast<int32_t>(indices.size());
    const std::size_t V = static_cast<std::size_t>(vertexCount);
    // The walk and indices refer to topo.polygons, so they are set up after the move, and the
    // polygons must not change while they are in use.
    const FaceVertexWalk walk(topo.polygons);

    // Records in (smaller vertex, larger vertex, face-vertex) order: a stable counting sort by
    // the smaller end, then each group by the larger. Linear where sorting packed keys is not.
    std::vector<int32_t> groupStart(V + 1, 0);
    // Counting one slot ahead lets the running sum below turn the counts into group starts in
    // place.
    for (int32_t k = 0; k < fvCount; ++k)
        ++groupStart[walk.ends(k).first + 1];
    for (std::size_t v = 0; v < V; ++v)
        groupStart[v + 1] += groupStart[v];
    std::vector<int32_t> order(static_cast<std::size_t>(fvCount));
    {
        // The cursors are a copy because groupStart is still needed to find the groups. Taking k
        // in ascending order is what makes the sort stable.
        std::vector<int32_t> cursor(groupStart.begin(), groupStart.end() - 1);
        for (int32_t k = 0; k < fvCount; ++k)
            order[cursor[walk.ends(k).first]++] = k;
    }
    std::vector<int32_t> high(static_cast<std::size_t>(fvCount));
    std::vector<int32_t> edgeStart(V + 1, 0);
    parallelFor(
        0, V,
        [&](std::size_t v) {
            // Each vertex touches only its own group and its own counter. The counters hold edges
            // per vertex until the sum below turns them into first edge numbers.
            edgeStart[v + 1] = sortGroup(order.data() + groupStart[v], high.data() + groupStart[v],
                                         groupStart[v + 1] - groupStart[v], walk);
        },
        kTopologyGrain);
    for (std::size_t v = 0; v < V; ++v)
        edgeStart[v + 1] += edgeStart[v];
    const std::size_t E = static_cast<std::size_t>(edgeStart[V]);
    topo.edgeCount = edgeStart[V];

    // Each run of equal keys is one edge, numbered in run order; a run of exactly two records
    // on two different vertices joins two faces, any other is a boundary.
    topo.edgeVertices.resize(2 * E);
    topo.edgeFaces.resize(2 * E);
    topo.faceVertexEdge.resize(static_cast<std::size_t>(fvCount));
    parallelFor(
        0, V,
        [&](std::size_t v) {
            int32_t e = edgeStart[v];
            for (int32_t i = groupStart[v]; i < groupStart[v + 1]; ++e) {
                int32_t end = i + 1;
                while (end < groupStart[v + 1] && high[end] == high[i])
                    ++end;
                const int32_t k0 = order[i];
                // The ends keep the direction in which the lowest face-vertex of the run walks the
                // edge, so the first is not necessarily the smaller.
                topo.edgeVertices[2 * e] = indices[k0];
                topo.edgeVertices[2 * e + 1] = indices[walk.next(k0)];
                topo.edgeFaces[2 * e] = walk.face(k0);
                // An edge used by three or more faces keeps only its first face and counts as a
                // boundary. The second test catches an edge from a vertex to itself.
                const bool joins = end - i == 2 && high[i] != static_cast<int32_t>(v);
                topo.edgeFaces[2 * e + 1] = joins ? walk.face(order[i + 1]) : -1;
                for (; i < end; ++i)
                    topo.faceVertexEdge[order[i]] = e;
            }
        },
        kTopologyGrain);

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

    // Vertex-edge adjacency over the non-degenerate edges, in edge order.
    topo.vertexEdgeOffsets = runningSum(edgeUses);
    topo.vertexNeighbours.resize(static_cast<std::size_t>(topo.vertexEdgeOffsets[V]));
    topo.boundaryNeighbours.assign(2 * V, -1);
    {
        std::vector<int32_t> cursor(topo.vertexEdgeOffsets.begin(),
                                    topo.vertexEdgeOffsets.end() - 1);
        // Only the first two boundary neighbours in edge order are kept. A vertex with more
        // becomes a Corner below.
        const auto addBoundaryNeighbour = [&topo](int32_t v, int32_t other) {
            int32_t* slots = &topo.boundaryNeighbours[2 * static_cast<std::size_t>(v)];
            if (slots[0] < 0)
                slots[0] = other;
            else if (slots[1] < 0)
                slots[1] = other;
        };
        for (std::size_t e = 0; e < E; ++e) {
            const int32_t a = topo.edgeVertices[2 * e], b = topo.edgeVertices[2 * e + 1];
            // This must skip the same edges as the counting loop above, or the cursors would run
            // out of their slices.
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
    for (const int32_t v : indices)
        ++faceUses[v];
    topo.vertexFaceOffsets = runningSum(faceUses);
    topo.vertexFaces.resize(static_cast<std::size_t>(fvCount));
    {
        std::vector<int32_t> cursor(topo.vertexFaceOffsets.begin(),
                                    topo.vertexFaceOffsets.end() - 1);
        for (int32_t k = 0; k < fvCount; ++k)
            topo.vertexFaces[cursor[indices[k]]++] = walk.face(k);
    }

    topo.vertexKind.resize(V);
    parallelFor(
        0, V,
        [&](std::size_t v) {
            // In a strip of two quads, the four outer vertices have one face and two boundary
            // edges and become Corner, while the two on the shared edge have two faces and become
            // Boundary. A boundary count of 0 or 1 leaves a used vertex Smooth.
            const int32_t uses = faceUses[v], boundary = boundaryUses[v];
            VertexKind kind = VertexKind::Smooth;
            if (uses == 0 || boundary > 2)
                kind = VertexKind::Corner;
            else if (boundary == 2)
                kind = uses == 1 ? VertexKind::Corner : VertexKind::Boundary;
            topo.vertexKind[v] = kind;
        },
        kTopologyGrain);
    return topo;
}

// Makes one quad per face-vertex, with quad k stored at indices 4k to 4k + 3, so faces can be
// filled in parallel. A cube's 24 face-vertices give 24 quads and 96 indices.
PolygonMesh LevelTopology::refinedPolygons() const {
    const std::size_t faceCount = polygons.faceCount();
    const std::size_t fvCount = polygons.indices.size();
    PolygonMesh next;
    next.offsets.resize(fvCount + 1);
    next.indices.resize(4 * fvCount);
    parallelFor(
        0, fvCount + 1, [&](std::size_t i) { next.offsets[i] = static_cast<int32_t>(4 * i); },
        kTopologyGrain);
    parallelFor(
        0, faceCount,
        [&](std::size_t f) {
            for (int32_t k = polygons.offsets[f]; k < polygons.offsets[f + 1]; ++k) {
                const std::array<int32_t, 4> quad = childQuad(f, k);
                std::copy(quad.begin(), quad.end(),
                          next.indices.begin() + 4 * static_cast<std::ptrdiff_t>(k));
            }
        },
        kTopologyGrain);
    return next;
}

} // namespace velloran
