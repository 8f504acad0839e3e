#pragma once

#include "mesh/ScalpMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

// One RGBA per triangle corner, as ScalpMesh::setColorSet takes it: a one-channel value v gives
// (v, v, v, 1), a four-channel vertex its own values. Throws std::invalid_argument unless
// channels is 1 or 4 and there are channels values per scalp vertex.
std::vector<ScalpMesh::Color> cornerColorsFromVertexMap(const std::vector<float>& values,
                                                        const ScalpMesh& scalp, int32_t channels);

} // namespace velloran
