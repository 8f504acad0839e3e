#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <memory>
#include <vector>

// Closed meshes and straight strands the MeshCut tests cut.
namespace velloran::meshcut {

// The closed box [-h, h]^3, its triangles wound so that their normals face out.
inline std::shared_ptr<const ScalpMesh> box(float h) {
    std::vector<Vec3f> points;
    for (int k = 0; k < 8; ++k)
        points.push_back({k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h});
    const std::vector<ScalpMesh::Triangle> triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                                        {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                                        {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return std::make_shared<const ScalpMesh>(std::move(points), triangles);
}

// One strand per list of x values, along x at y = 0.3 and z = 0.2; ids 10, 11, ...
inline StrandSet strandsAlongX(const std::vector<std::vector<float>>& strands) {
    StrandSet set;
    uint64_t id = 10;
    for (const std::vector<float>& xs : strands) {
        std::vector<Vec3f> points;
        for (const float x : xs)
            points.push_back({x, 0.3f, 0.2f});
        set.addStrand(id++, points, {}, StrandRoot{});
    }
    return set;
}

} // namespace velloran::meshcut
