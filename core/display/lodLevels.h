#pragma once

#include <cstdint>

namespace velloran {

// 2^(L / 4) with L = level limited to [0, 31]: how many strands of its clump a strand of that
// level stands for, and the factor its width is drawn with.
float lodLevelScale(int32_t level);

// 8 x log2(x) in double precision rounded to the nearest integer (halves away from zero), or
// previous when that is not INT_MIN and lies within 0.75 of it. INT_MIN when x is not positive
// or not finite.
int32_t quantizeLodLevel(float x, int32_t previous);

// 2^(level / 8), the pixels per unit length of a view level; +infinity for INT_MIN.
float lodLevelPixelScale(int32_t level);

} // namespace velloran
