#pragma once

#include <cstdint>
#include <vector>

namespace velloran::app {

// The brush's channel bits of the ticked boxes (r, g, b, a = bits 0 to 3); none ticked paints
// all four (15), since a mask of 0 would paint nothing.
int32_t paintChannelMask(const std::vector<bool>& ticked);

} // namespace velloran::app
