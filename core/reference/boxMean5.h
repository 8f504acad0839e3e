#pragma once

#include <vector>

namespace velloran {

// The mean over the pixels of the 5 x 5 window around each pixel that lie in the width x
// height grid; rows in parallel with the grain.
std::vector<float> boxMean5(const std::vector<float>& values, int width, int height, int grain);

} // namespace velloran
