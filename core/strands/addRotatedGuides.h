#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>

namespace velloran {

// Adds into `output`, for every point j < pointCount, the sum over guides k of
// weight[k] * R_k(guide k's vector j), in guide order. R_k takes guide direction k to the strand
// direction minimally (identity when guideFlags[k] is 0) and, when twistAngles is given and
// guide k's flag is on and its angle is not 0, then turns by the angle about the strand
// direction. Blocks are planar: x values in floats [0, S), y in [S, 2S), z in [2S, 3S) with
// S = planeStride >= pointCount; every guide block and the output hold 3 S floats. Directions
// are unit vectors. The output is not cleared; nothing is validated or allocated.
void addRotatedGuides(const Vec3f* guideDirections, const uint8_t* guideFlags,
                      const Vec3f& strandDirection, const float* const* guideBlocks,
                      const float* guideWeights, std::size_t guideCount, std::size_t pointCount,
                      std::size_t planeStride, float* output, const float* twistAngles);

} // namespace velloran
