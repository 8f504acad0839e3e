#pragma once

#include <cstdint>
#include <vector>

namespace velloran::detail {

// Gives every texel of weight 0 or less the colour of its nearest covered ancestor in a pyramid
// of halved images (weights capped at 1 when averaged), with weight 1e-6. `color` holds 3
// floats per texel of the size x size image, `weight` one.
void pullPushFill(std::vector<float>& color, std::vector<float>& weight, int32_t size);

} // namespace velloran::detail
