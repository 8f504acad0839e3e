#pragma once

#include "mesh/PolygonMesh.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// The polygons a scalp stores as runs of triangles. With polygon counts, each run whose
// triangles form one simple disk (n triangles bounded by a single loop of n + 2 edges through
// every corner) becomes one face along that loop; any other run, and every triangle when there
// are no counts, becomes triangle faces. Fills cornerFaceVertex (3 per triangle: the
// face-vertex each corner became) and faceVertexCorner (per face-vertex: the triangle corner,
// 3t + c, it was taken from). Requires the counts, when given, to add up to the triangles.
PolygonMesh cagePolygons(std::span<const std::array<int32_t, 3>> triangles,
                         std::span<const int32_t> polygonCounts,
                         std::vector<int32_t>& cornerFaceVertex,
                         std::vector<int32_t>& faceVertexCorner);

struct UvCage {
    PolygonMesh polygons;                     // the cage's faces over UV vertices
    std::vector<std::array<float, 2>> values; // one UV per UV vertex
};

// The cage's faces over UV vertices: face-vertices share a UV vertex only when they share the
// cage vertex and bit-identical UVs, so UV seams become boundaries. UV vertices are numbered in
// the order their first face-vertex appears. Requires one UV per scalp triangle corner.
UvCage uvCagePolygons(const PolygonMesh& cage, std::span<const int32_t> faceVertexCorner,
                      std::span<const std::array<float, 2>> cornerUvs);

} // namespace velloran
