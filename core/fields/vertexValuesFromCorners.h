#pragma once

#include "mesh/ScalpMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

// A vertex map read back from a colour set: its values and channel count.
struct VertexValues {
    std::vector<float> values;
    int32_t channels = 1;
};

// One channel when every colour is an exact grey with alpha 1, else four. A vertex takes the
// colour of its last corner in triangle order; one used by no corner keeps 0 everywhere (alpha
// too). Triangles beyond the colours given are skipped.
VertexValues vertexValuesFromCorners(const ScalpMesh& scalp,
                                     const std::vector<ScalpMesh::Color>& colors);

} // namespace velloran
