#pragma once

#include "mesh/Mat3f.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;

// Cells along each axis of the UV grid of a scalp with this many triangles: the square root
// truncated, clamped to 1 ... 1024.
int32_t uvGridResolution(uint64_t triangleCount);

// A uniform grid over a scalp's UV rectangle listing, per cell, the triangles whose UV box
// touches it; answers which triangle holds a UV. Immutable once built, so `find` may run on many
// threads. References the scalp, which must outlive the grid.
class UvGrid {
public:
    // Builds the grid; a scalp without triangles or with fewer than 3 corner UVs per triangle
    // gives an empty grid. Never fails.
    explicit UvGrid(const ScalpMesh& scalp);

    // The location on the scalp with this UV: the triangle it lies deepest in among those of its
    // cell, or one it misses by at most 1e-4 (barycentric measure) with clamped weights; face -1
    // and u = v = 0 when there is none.
    StrandRoot find(float u, float v) const;

    // Cells along each axis; 0 for an empty grid.
    int32_t resolution() const { return resolution_; }

private:
    int32_t cellOf(float offset, float cellsPerUnit) const;

    const ScalpMesh* mesh_ = nullptr;
    float minU_ = 0.0f;
    float minV_ = 0.0f;
    float maxU_ = 0.0f;
    float maxV_ = 0.0f;
    float cellsPerU_ = 0.0f;
    float cellsPerV_ = 0.0f;
    int32_t resolution_ = 0;
    // Cell r * resolution + c lists cellEntries[cellStart[k] .. cellStart[k + 1]).
    std::vector<uint64_t> cellStart_;
    std::vector<int32_t> cellEntries_;
};

// The tangent frame of the scalp's UV layout at a location: columns T (towards increasing u,
// perpendicular to the normal), B = N x T and the unit normal N; `size` receives the surface
// length per unit of UV. Returns false, outputs untouched, for an invalid location, missing or
// collinear UVs, a collapsed triangle or a tangent along the normal.
bool uvFrameAt(const ScalpMesh& scalp, const StrandRoot& location, Mat3f& frame, float& size);

// The derivative of position along U on triangle `triangle` from its corner UVs (not
// normalised); the zero vector for a degenerate UV triangle (|det| <= 1e-12) or corner UVs that
// do not reach the triangle.
Vec3f uvTangent(const ScalpMesh& scalp, uint64_t triangle);

} // namespace velloran
