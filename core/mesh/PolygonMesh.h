#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// Faces with any number of corners: face f owns the face-vertices offsets[f] to offsets[f+1]-1,
// and indices holds the vertex of each face-vertex. The next face-vertex of the last one of a
// face is the face's first.
struct PolygonMesh {
    std::vector<int32_t> offsets{0};
    std::vector<int32_t> indices;

    std::size_t faceCount() const { return offsets.size() - 1; }
    std::size_t faceVertexCount() const { return indices.size(); }
};

} // namespace velloran
