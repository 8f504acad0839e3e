#pragma once

#include "mesh/BoundsFit.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;

// Each vertex at the first triangle corner that uses it: (t, 0, 0), (t, 1, 0) or (t, 0, 1);
// (-1, 0, 0) for a vertex no triangle uses.
std::vector<StrandRoot> vertexCornerLocations(const ScalpMesh& scalp);

// The vertex map carried to the transfer's new scalp: every new vertex takes the old map's
// value, clamped, where the transfer locates it on the old scalp (between rest poses when both
// scalps have them); 0 in every channel where nothing is found. Throws std::invalid_argument
// for a bad channel count, "the map has N vertices' values and the old scalp M vertices" or
// "the old scalp has no faces".
std::vector<float> projectVertexMap(const std::vector<float>& values, int32_t channels,
                                    const ScalpTransfer& transfer);
std::vector<float> projectVertexMap(const std::vector<float>& values, int32_t channels,
                                    const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                                    const BoundsFit& transform);

} // namespace velloran
