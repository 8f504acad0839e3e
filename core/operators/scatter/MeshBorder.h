#pragma once

#include "operators/PointGrid.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velloran {

class ScalpMesh;

// The open edges of a mesh (used by one triangle only), each with the direction into its
// triangle, and samples along them in a grid for nearest-edge queries. Read-only once built.
struct MeshBorder {
    struct Edge {
        Vec3f start;
        Vec3f end;
        Vec3f inward;
    };

    std::vector<Edge> edges;
    std::vector<Vec3f> samples;
    // Per sample, its edge's index in `edges`.
    std::vector<uint32_t> sampleEdge;
    // Over the samples; absent when there are none.
    std::optional<PointGrid> grid;

    // Edges in ascending order of their vertex pair, sampled about `spacing` apart; the grid's
    // cells have edge `cellSize`.
    MeshBorder(const ScalpMesh& mesh, float spacing, float cellSize);

    // The edge of the sample nearest p among the 27 grid cells around it (equal distances to
    // the smaller edge index); -1 when none lies there.
    int64_t nearestEdge(const Vec3f& p) const;
};

} // namespace velloran
