#pragma once

#include <array>

namespace velloran {

// The pigment on the grid melanin i / 50, redness j / 20 whose visible colour (white dye) is
// closest to the linear colour in log colour, the first one on ties; returns the root mean
// square of that log error over the channels.
float fitHairColor(const std::array<float, 3>& rgb, float& melanin, float& redness);

} // namespace velloran
