#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The largest (dilate) or smallest (erode) byte over the (2 radius + 1)^2 square around each
// pixel, clipped to the grid, so an erosion does not eat in from the grid's border.
std::vector<uint8_t> boxMorphology(const std::vector<uint8_t>& mask, int width, int height,
                                   int radius, bool dilate);

} // namespace velloran
