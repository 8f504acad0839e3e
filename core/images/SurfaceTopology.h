#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// Representative of every point: the point itself or an earlier point within 1e-6 of the
// bounding box diagonal (1e-20 at least). Only representatives are matched, so welding is not
// transitive.
std::vector<int32_t> weldVertices(const std::vector<Vec3f>& points);

// The connectivity texture painting needs: welded points, the triangle across every edge and
// the UV island of every triangle. Built once, then only read (shared as pointer to const).
struct SurfaceTopology {
    std::vector<Vec3f> points;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<int32_t> weld;
    // Entry e of triangle t: the triangle across the edge from corner e to corner (e + 1) % 3,
    // or -1. An edge of more than two triangles links the two with the lowest edge numbers.
    std::vector<std::array<int32_t, 3>> adjacency;
    // Equal for exactly the triangles of one island (a union-find root); 0 everywhere without
    // UVs.
    std::vector<int32_t> islands;

    static std::shared_ptr<SurfaceTopology> build(const ScalpMesh& scalp);

    // The triangles reached from `start` across edges whose triangle comes within `radius` of
    // `centre` (the start taken untested), breadth first. `flags` is resized to the triangle
    // count and on return marks exactly the listed triangles; nothing for an invalid start.
    std::vector<int32_t> trianglesWithin(int32_t start, const Vec3f& centre, float radius,
                                         std::vector<uint8_t>& flags) const;

    uint64_t byteSize() const;
};

// The topology of the scalp's geometry from a process-wide cache keyed by its surface key,
// built on a miss. Any thread.
std::shared_ptr<const SurfaceTopology> sharedSurfaceTopology(const ScalpMesh& scalp);

} // namespace velloran
