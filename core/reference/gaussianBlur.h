#pragma once

#include <vector>

namespace velloran {

// Normalised Gaussian averages (weights summing to 1, radius max(1, ceil(3 sigma))) with the
// edge values repeated; unlike gaussianSum these are means, not weighted sums.

// The blurred list.
std::vector<float> blurSignal(const std::vector<float>& values, float sigma);

// The blurred width x height raster, rows then columns. Requires width * height values.
std::vector<float> blurGray(const std::vector<float>& values, int width, int height, float sigma);

} // namespace velloran
