#pragma once

#include "display/DisplayGeometry.h"
#include "graph/StrandMesh.h"

#include <vector>

namespace velloran {

class ScalpMesh;
struct DisplaySettings;

// The StrandMesh outputs as one triangle mesh, source after source: per strand of n >= 2
// points a ring of vertices per point (2 for ribbons, else max(sides, 3)) from
// buildStrandMeshGeometry, with ring normals (ribbons: across the ribbon), the strand tangent,
// the colour of its point (colorR/G/B per point, else per strand, else strandColor; alpha 1)
// and (t along the strand, 0); tubes end in a tip vertex closed by a fan, roots are open.
// Sources without strands are skipped; empty when no strand gets a vertex.
DisplayGeometry strandMeshGeometry(const std::vector<StrandMeshSource>& sources,
                                   const ScalpMesh* scalp, const DisplaySettings& settings);

} // namespace velloran
