#pragma once

#include "strands/StrandRoot.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class Texture;

// A one-channel vertex map's barycentric value at the location; 0 for a location off the scalp
// or a map of another length. Not clamped.
float vertexMapValueAt(const std::vector<float>& values, const ScalpMesh& scalp,
                       const StrandRoot& location);

// The colour of a 1- or 4-channel vertex map at the location (gray as (g, g, g, weight sum));
// (0, 0, 0, 1) for another channel count, a location off the scalp or a map of another length.
std::array<float, 4> vertexMapColorAt(const std::vector<float>& values, int32_t channels,
                                      const ScalpMesh& scalp, const StrandRoot& location);

// vertexMapValueAt of every location.
std::vector<float> vertexMapValuesAt(const std::vector<float>& values, const ScalpMesh& scalp,
                                     const std::vector<StrandRoot>& locations);

// The texture map's gray value, clamped to [0, 1], at each location's UV; 0 off the scalp.
// Throws std::invalid_argument for a UDIM set or "the scalp has no UVs to read a texture map at".
std::vector<float> textureValuesAt(const Texture& texture, const ScalpMesh& scalp,
                                   const std::vector<StrandRoot>& locations);

} // namespace velloran
