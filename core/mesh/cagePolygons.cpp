#include "mesh/cagePolygons.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace velloran {

namespace {

constexpr uint64_t pairKey(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

struct DirectedEdge {
    int32_t from;
    int32_t to;
    int32_t corner;
};

// Scratch reused by every polygon of one cage build.
struct DiskScratch {
    std::vector<DirectedEdge> edges;
    std::vector<uint64_t> edgeKeys;
    std::vector<DirectedEdge> boundary;
    std::vector<uint64_t> boundaryStarts; // (from << 32) | position in boundary
    std::vector<int32_t> loopVertices;
    std::vector<int32_t> loopCorners;
    std::vector<uint64_t> loopPositions; // (vertex << 32) | position in the loop
};

// Whether triangles [first, first + n) form one simple disk; fills the scratch's loop then.
bool findDiskLoop(std::span<const std::array<int32_t, 3>> triangles, std::size_t first,
                  std::size_t n, DiskScratch& s) {
    s.edges.clear();
    s.edgeKeys.clear();
    for (std::size_t t = first; t < first + n; ++t) {
        const std::array<int32_t, 3>& tri = triangles[t];
        for (int c = 0; c < 3; ++c) {
            const DirectedEdge e{tri[c], tri[(c + 1) % 3], static_cast<int32_t>(3 * t) + c};
            s.edges.push_back(e);
            s.edgeKeys.push_back(pairKey(e.from, e.to));
        }
    }
    std::sort(s.edgeKeys.begin(), s.edgeKeys.end());
    s.boundary.clear();
    for (const DirectedEdge& e : s.edges)
        if (!std::binary_search(s.edgeKeys.begin(), s.edgeKeys.end(), pairKey(e.to, e.from)))
            s.boundary.push_back(e);
    const std::size_t loopLength = n + 2;
    if (s.boundary.size() != loopLength)
        return false;

    s.boundaryStarts.clear();
    for (std::size_t i = 0; i < s.boundary.size(); ++i)
        s.boundaryStarts.push_back(pairKey(s.boundary[i].from, static_cast<int32_t>(i)));
    std::sort(s.boundaryStarts.begin(), s.boundaryStarts.end());

    s.loopVertices.clear();
    s.loopCorners.clear();
    const int32_t start = s.boundary.front().from;
    int32_t current = start;
    for (std::size_t step = 0; step < loopLength; ++step) {
        const auto from =
            std::lower_bound(s.boundaryStarts.begin(), s.boundaryStarts.end(), pairKey(current, 0));
        const auto to = std::upper_bound(from, s.boundaryStarts.end(), pairKey(current, -1));
        if (to - from != 1)
            return false;
        const DirectedEdge& e = s.boundary[static_cast<uint32_t>(*from)];
        s.loopVertices.push_back(current);
        s.loopCorners.push_back(e.corner);
        current = e.to;
    }
    if (current != start)
        return false;

    s.loopPositions.clear();
    for (std::size_t i = 0; i < loopLength; ++i)
        s.loopPositions.push_back(pairKey(s.loopVertices[i], static_cast<int32_t>(i)));
    std::sort(s.loopPositions.begin(), s.loopPositions.end());
    for (std::size_t i = 1; i < loopLength; ++i)
        if ((s.loopPositions[i] >> 32) == (s.loopPositions[i - 1] >> 32))
            return false;
    return true;
}

// Position of vertex v on the loop, or -1 when it is not on it.
int32_t loopPosition(const DiskScratch& s, int32_t v) {
    const auto it = std::lower_bound(s.loopPositions.begin(), s.loopPositions.end(), pairKey(v, 0));
    if (it == s.loopPositions.end() || static_cast<int32_t>(*it >> 32) != v)
        return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(*it));
}

} // namespace

PolygonMesh cagePolygons(std::span<const std::array<int32_t, 3>> triangles,
                         std::span<const int32_t> polygonCounts,
                         std::vector<int32_t>& cornerFaceVertex,
                         std::vector<int32_t>& faceVertexCorner) {
    const std::size_t T = triangles.size();
    cornerFaceVertex.assign(3 * T, -1);
    faceVertexCorner.clear();
    faceVertexCorner.reserve(3 * T);
    PolygonMesh mesh;
    mesh.offsets.reserve(T + 1);
    mesh.indices.reserve(3 * T);

    const auto appendTriangle = [&](std::size_t t) {
        for (int c = 0; c < 3; ++c) {
            cornerFaceVertex[3 * t + c] = static_cast<int32_t>(mesh.indices.size());
            mesh.indices.push_back(triangles[t][c]);
            faceVertexCorner.push_back(static_cast<int32_t>(3 * t) + c);
        }
        mesh.offsets.push_back(static_cast<int32_t>(mesh.indices.size()));
    };

    if (polygonCounts.empty()) {
        for (std::size_t t = 0; t < T; ++t)
            appendTriangle(t);
        return mesh;
    }

    DiskScratch scratch;
    std::size_t first = 0;
    for (const int32_t count : polygonCounts) {
        const std::size_t n = static_cast<std::size_t>(count);
        if (n > 1 && findDiskLoop(triangles, first, n, scratch)) {
            const int32_t base = static_cast<int32_t>(mesh.indices.size());
            bool onLoop = true;
            for (std::size_t t = first; t < first + n && onLoop; ++t)
                for (int c = 0; c < 3 && onLoop; ++c) {
                    const int32_t position = loopPosition(scratch, triangles[t][c]);
                    onLoop = position >= 0;
                    cornerFaceVertex[3 * t + c] = base + position;
                }
            if (onLoop) {
                mesh.indices.insert(mesh.indices.end(), scratch.loopVertices.begin(),
                                    scratch.loopVertices.end());
                faceVertexCorner.insert(faceVertexCorner.end(), scratch.loopCorners.begin(),
                                        scratch.loopCorners.end());
                mesh.offsets.push_back(static_cast<int32_t>(mesh.indices.size()));
                first += n;
                continue;
            }
        }
        for (std::size_t t = first; t < first + n; ++t)
            appendTriangle(t);
        first += n;
    }
    return mesh;
}

UvCage uvCagePolygons(const PolygonMesh& cage, std::span<const int32_t> faceVertexCorner,
                      std::span<const std::array<float, 2>> cornerUvs) {
    const std::vector<int32_t>& indices = cage.indices;
    const std::size_t fvCount = indices.size();
    std::size_t V = 0;
    for (const int32_t v : indices)
        V = std::max(V, static_cast<std::size_t>(v) + 1);

    const auto uvBits = [&](int32_t k) {
        const std::array<float, 2>& uv = cornerUvs[faceVertexCorner[k]];
        return pairKey(std::bit_cast<int32_t>(uv[0]), std::bit_cast<int32_t>(uv[1]));
    };

    // Face-vertices grouped by cage vertex; within a group, ordered by UV bits then index, so
    // each run's first entry is the lowest face-vertex of that key.
    std::vector<int32_t> groupStart(V + 1, 0);
    for (const int32_t v : indices)
        ++groupStart[v + 1];
    for (std::size_t v = 0; v < V; ++v)
        groupStart[v + 1] += groupStart[v];
    std::vector<int32_t> grouped(fvCount);
    {
        std::vector<int32_t> cursor(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t k = 0; k < fvCount; ++k)
            grouped[cursor[indices[k]]++] = static_cast<int32_t>(k);
    }
    std::vector<int32_t> representative(fvCount);
    parallelFor(
        0, V,
        [&](std::size_t v) {
            int32_t* first = grouped.data() + groupStart[v];
            int32_t* last = grouped.data() + groupStart[v + 1];
            std::sort(first, last, [&](int32_t a, int32_t b) {
                const uint64_t ka = uvBits(a), kb = uvBits(b);
                return ka != kb ? ka < kb : a < b;
            });
            for (int32_t* i = first; i < last; ++i)
                representative[*i] =
                    i > first && uvBits(*(i - 1)) == uvBits(*i) ? representative[*(i - 1)] : *i;
        },
        4096);

    UvCage uv;
    uv.polygons.offsets = cage.offsets;
    uv.polygons.indices.resize(fvCount);
    for (std::size_t k = 0; k < fvCount; ++k) {
        const int32_t rep = representative[k];
        if (rep == static_cast<int32_t>(k)) {
            uv.polygons.indices[k] = static_cast<int32_t>(uv.values.size());
            uv.values.push_back(cornerUvs[faceVertexCorner[k]]);
        } else {
            uv.polygons.indices[k] = uv.polygons.indices[rep];
        }
    }
    return uv;
}

} // namespace velloran
