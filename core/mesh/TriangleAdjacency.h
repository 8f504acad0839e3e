#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;

// A bounding sphere of one triangle for the exact search from hints; 32 bytes, copied as is into
// the band table.
struct TriangleSphere {
    Vec3f centre; // centroid
    float boundRadius = 0.0f;
    float cullRadiusSquared = -1.0f; // -1: never cull
    std::array<int32_t, 3> corners{};
};
static_assert(sizeof(TriangleSphere) == 32);

// The triangles around every vertex and a sphere per triangle.
struct TriangleAdjacency {
    // The triangles of vertex v are vertexTriangles[vertexOffsets[v] .. vertexOffsets[v + 1]),
    // ascending; a triangle that uses a vertex twice is listed twice.
    std::vector<int32_t> vertexOffsets;
    std::vector<int32_t> vertexTriangles;
    std::vector<TriangleSphere> triangleSpheres;
};

// The adjacency of the mesh's triangles; bounds are computed in double precision.
TriangleAdjacency buildTriangleAdjacency(const ScalpMesh& mesh);

} // namespace velloran
