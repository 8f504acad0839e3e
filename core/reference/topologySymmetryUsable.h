#pragma once

namespace velloran {

class ScalpMesh;

// Whether the scalp has triangles and its mirror table pairs at least 90% of its vertices:
// what automatic symmetry needs to mirror by topology.
bool topologySymmetryUsable(const ScalpMesh& scalp);

} // namespace velloran
