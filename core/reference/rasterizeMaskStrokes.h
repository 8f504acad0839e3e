#pragma once

#include "reference/PhotoAnnotations.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The width x height byte mask of the strokes whose include flag is `include`, points and
// radii scaled by `scale`, each segment drawn as a capsule of radius max(0.75, scale x radius);
// empty when no such stroke has a point.
std::vector<uint8_t> rasterizeMaskStrokes(const std::vector<MaskStroke>& strokes, float scale,
                                          int width, int height, bool include);

} // namespace velloran
