#pragma once

#include "images/TexturePaint.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class Texture;

// A vertex map of the texture map: each vertex the mean of the samples at its triangle corners'
// UVs, clamped; 0 (or (0, 0, 0, 1)) for a vertex no triangle uses. Throws std::invalid_argument
// for a bad channel count, a UDIM set or "the scalp has no UVs to read a texture map at".
std::vector<float> vertexMapFromTexture(const Texture& texture, const ScalpMesh& scalp,
                                        int32_t channels);

// A texture map of the vertex map: covered texels take the blended vertex values, unclamped;
// the others keep 0 (or (0, 0, 0, 1)). Throws std::invalid_argument for a bad channel count,
// a value count that does not fit the scalp (checked first), or as the TexturePaint
// constructors.
TexturePaint textureFromVertexMap(const std::vector<float>& values, int32_t channels,
                                  const ScalpMesh& scalp, int32_t width, int32_t height);

} // namespace velloran
