#pragma once

#include "mesh/PolygonMesh.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

enum class VertexKind : uint8_t { Smooth = 0, Boundary = 1, Corner = 2 };

// The adjacency of one subdivision level's polygons. Edges are numbered in ascending order of
// (smaller vertex, larger vertex); refining a level numbers the old vertices first, then one
// point per edge (V + e), then one per face (V + E + f).
struct LevelTopology {
    int32_t vertexCount = 0;
    int32_t edgeCount = 0;
    PolygonMesh polygons;
    std::vector<int32_t> edgeVertices;   // 2 per edge
    std::vector<int32_t> edgeFaces;      // 2 per edge, the second -1 on a boundary
    std::vector<int32_t> faceVertexEdge; // per face-vertex: the edge to its next face-vertex
    std::vector<VertexKind> vertexKind;
    std::vector<int32_t> boundaryNeighbours; // 2 per vertex, -1 when missing
    std::vector<int32_t> vertexEdgeOffsets;  // V + 1
    std::vector<int32_t> vertexNeighbours;
    std::vector<int32_t> vertexFaceOffsets; // V + 1
    std::vector<int32_t> vertexFaces;

    // The adjacency of `mesh` over `vertexCount` vertices. Requires every index of the mesh to
    // lie in [0, vertexCount). An edge used by one face, by three or more, or joining a vertex
    // to itself is a boundary edge.
    static LevelTopology build(PolygonMesh mesh, int32_t vertexCount);

    // The next level: one quad per face-vertex k, in the corner order vertex of k, point of
    // k's edge, face point, point of the previous face-vertex's edge.
    PolygonMesh refinedPolygons() const;

    // The quad that face-vertex k of face f becomes, in the corner order of refinedPolygons.
    std::array<int32_t, 4> childQuad(std::size_t f, int32_t k) const {
        const int32_t begin = polygons.offsets[f], end = polygons.offsets[f + 1];
        const int32_t prev = k > begin ? k - 1 : end - 1;
        return {polygons.indices[k], vertexCount + faceVertexEdge[k],
                vertexCount + edgeCount + static_cast<int32_t>(f),
                vertexCount + faceVertexEdge[prev]};
    }

    // V + E + F: the vertex count of the next level.
    int32_t refinedVertexCount() const {
        return vertexCount + edgeCount + static_cast<int32_t>(polygons.faceCount());
    }
};

} // namespace velloran
