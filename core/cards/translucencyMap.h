#pragma once

#include "cards/CardMaps.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The blur radius of the translucency map of a `size` atlas: size / 512 rounded, at least 1.
int32_t translucencyBlurRadius(int32_t size);

// 1 - e^(-0.5 max(v, 0)) of the thickness blurred twice by a separable box of
// translucencyBlurRadius: one value per texel.
std::vector<float> translucencyMap(const CardMaps& maps);

} // namespace velloran
