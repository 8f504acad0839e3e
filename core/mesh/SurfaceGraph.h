#pragma once

#include "mesh/SurfaceFront.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace velloran {

class ScalpMesh;

// The edge graph of a scalp's rest pose: points at the same place welded into one vertex, each
// vertex's neighbours with their edge lengths and incident triangles, and a uniform grid of the
// vertices for box queries. Immutable after construction except for its cache of fronts; held
// through a shared pointer to const and read by any number of threads.
class SurfaceGraph {
public:
    // Builds every table from the scalp's rest points (its points when it has none). Never
    // rejects a mesh: non-finite points stay apart and out of the grid.
    explicit SurfaceGraph(const ScalpMesh& scalp);

    std::size_t vertexCount() const { return vertices_.size(); }
    std::size_t triangleCount() const { return triangles_.size(); }
    const Vec3f& vertex(uint32_t v) const { return vertices_[v]; }
    const Vec3f& vertexNormal(uint32_t v) const { return vertexNormals_[v]; }
    std::span<const uint32_t> neighborsOf(uint32_t v) const {
        return {neighbors_.data() + neighborStart_[v], neighborStart_[v + 1] - neighborStart_[v]};
    }
    std::span<const float> edgeLengthsOf(uint32_t v) const {
        return {edgeLengths_.data() + neighborStart_[v], neighborStart_[v + 1] - neighborStart_[v]};
    }
    std::span<const uint32_t> trianglesOf(uint32_t v) const {
        return {vertexTriangles_.data() + triangleStart_[v],
                triangleStart_[v + 1] - triangleStart_[v]};
    }
    // The welded vertex of corner i of triangle t.
    uint32_t corner(std::size_t t, int i) const {
        return corners_[3 * t + static_cast<std::size_t>(i)];
    }
    float longestEdgeAt(uint32_t v) const { return longestEdgeAt_[v]; }
    float longestEdge() const { return longestEdge_; }
    // The mean edge length rounded to an eighth of a power of two; 0 when undefined.
    float typicalEdge() const { return typicalEdge_; }

    const std::vector<std::array<int32_t, 3>>& triangles() const { return triangles_; }
    const std::vector<Vec3f>& points() const { return points_; }
    const std::vector<Vec3f>& pointNormals() const { return pointNormals_; }
    const std::vector<Vec3f>& vertices() const { return vertices_; }
    const std::vector<Vec3f>& vertexNormals() const { return vertexNormals_; }
    const std::vector<uint32_t>& corners() const { return corners_; }
    const std::vector<uint32_t>& neighborStart() const { return neighborStart_; }
    const std::vector<uint32_t>& neighbors() const { return neighbors_; }
    const std::vector<float>& edgeLengths() const { return edgeLengths_; }
    const std::vector<uint32_t>& triangleStart() const { return triangleStart_; }
    const std::vector<uint32_t>& vertexTriangles() const { return vertexTriangles_; }
    const Vec3f& gridOrigin() const { return gridOrigin_; }
    float gridCell() const { return gridCell_; }
    const std::array<int64_t, 3>& gridSize() const { return gridSize_; }
    const std::vector<uint32_t>& cellStart() const { return cellStart_; }
    const std::vector<uint32_t>& cellVertices() const { return cellVertices_; }

    // The barycentric position on `points` and the normalised blend of `pointNormals` (zero
    // when the blend is zero). Require a valid triangle.
    Vec3f positionAt(const StrandRoot& location) const;
    Vec3f normalAt(const StrandRoot& location) const;

    // Calls visit(vertex) for each vertex filed in a grid cell meeting the box centre +-
    // halfSize, cells z outermost, then y, then x, ascending. Vertices may lie outside the box.
    template <class Visit>
    void forEachVertexNear(const Vec3f& centre, float halfSize, Visit&& visit) const {
        std::array<int64_t, 3> lo, hi;
        if (!cellRange(centre, halfSize, lo, hi))
            return;
        // Cells along x are consecutive, and so are their runs of vertices: one run per row.
        for (int64_t z = lo[2]; z <= hi[2]; ++z)
            for (int64_t y = lo[1]; y <= hi[1]; ++y) {
                const std::size_t row =
                    static_cast<std::size_t>(gridSize_[0] * (y + gridSize_[1] * z));
                const uint32_t end = cellStart_[row + static_cast<std::size_t>(hi[0]) + 1];
                for (uint32_t i = cellStart_[row + static_cast<std::size_t>(lo[0])]; i < end; ++i)
                    visit(cellVertices_[i]);
            }
    }

    // The front of a seed (on a valid triangle) out to `radius`, computed now.
    std::shared_ptr<const SurfaceFront> computeFront(const StrandRoot& seed, float radius) const;
    // The cached front of exactly this seed and radius, or null.
    std::shared_ptr<const SurfaceFront> cachedFront(const StrandRoot& seed, float radius) const;
    // Stores the front under its seed and radius; a cache past 32,767 fronts is emptied first.
    void cacheFront(std::shared_ptr<const SurfaceFront> front) const;
    // The number of cached fronts.
    std::size_t cachedFrontCount() const;

private:
    bool cellRange(const Vec3f& centre, float halfSize, std::array<int64_t, 3>& lo,
                   std::array<int64_t, 3>& hi) const;

    std::vector<std::array<int32_t, 3>> triangles_;
    std::vector<Vec3f> points_;
    std::vector<Vec3f> pointNormals_;
    std::vector<Vec3f> vertices_;
    std::vector<Vec3f> vertexNormals_;
    std::vector<uint32_t> corners_;
    std::vector<uint32_t> neighborStart_;
    std::vector<uint32_t> neighbors_;
    std::vector<float> edgeLengths_;
    std::vector<float> longestEdgeAt_;
    float typicalEdge_ = 0.0f;
    float longestEdge_ = 0.0f;
    std::vector<uint32_t> triangleStart_;
    std::vector<uint32_t> vertexTriangles_;
    Vec3f gridOrigin_;
    float gridCell_ = 1.0f;
    std::array<int64_t, 3> gridSize_{0, 0, 0};
    std::vector<uint32_t> cellStart_;
    std::vector<uint32_t> cellVertices_;
    mutable std::mutex frontCacheMutex_;
    mutable std::unordered_map<FrontKey, std::shared_ptr<const SurfaceFront>, FrontKeyHash>
        frontCache_;
};

// The graph of the scalp's rest pose, from a cache of the 4 most recently used graphs keyed by
// the rest-pose key, or built outside the cache lock. Never null.
std::shared_ptr<const SurfaceGraph> sharedSurfaceGraph(const ScalpMesh& scalp);

} // namespace velloran
