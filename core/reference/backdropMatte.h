#pragma once

#include "reference/RefImage.h"

#include <array>

namespace velloran {

// Per channel below min(channels, 3) the median over the image's border band (d =
// max(2, min(width, height) / 40) pixels wide), the other channels 0: the photo's backdrop.
std::array<float, 3> backdropColor(const RefImage& image);

// 1 where a pixel's first min(channels, 3) channels lie farther than 0.12 from the backdrop
// colour, else 0; one channel of the image's size.
RefImage backdropMatte(const RefImage& image, const std::array<float, 3>& backdrop);

} // namespace velloran
