#pragma once

#include <vector>

namespace velloran {

// The separable Gaussian-weighted sum of width x height pixels of `channels` interleaved
// values: weights exp(-i^2 / (2 sigma^2)) for |i| <= max(1, ceil(2.5 sigma)), not normalised,
// taps outside the grid skipped. Callers divide two such sums (normalised convolution).
// Requires values.size() == width * height * channels and sigma > 0.
std::vector<float> gaussianSum(const std::vector<float>& values, int width, int height,
                               int channels, float sigma);

} // namespace velloran
