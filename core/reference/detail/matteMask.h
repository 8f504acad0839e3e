#pragma once

#include "reference/RefImage.h"

#include <cstdint>
#include <vector>

namespace velloran::detail {

// Whether the matte, stretched over a width x height grid, is hair (>= 0.5) at grid position
// (x, y); true everywhere for an empty matte.
bool onMatte(const RefImage& matte, float x, float y, int32_t width, int32_t height);

// One byte per grid pixel: onMatte at the pixel centre.
std::vector<uint8_t> matteMask(const RefImage& matte, int32_t width, int32_t height);

} // namespace velloran::detail
