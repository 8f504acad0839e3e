#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The sum of (a[i] - b[i])^2 over the indices of a; b must be at least as long as a.
float squaredDistance(const std::vector<float>& a, const std::vector<float>& b);

// Deterministic k-means: seeded with the point nearest the mean and then the farthest points,
// refined for at most `iterations` passes. Returns one label per point, numbered 0, 1, 2 .. in
// order of first appearance; all 0 with no points, k of 1 or less, or no passes. The points must
// all have the length of the first one.
std::vector<int32_t> kMeans(const std::vector<std::vector<float>>& points, uint64_t k,
                            int iterations);

} // namespace velloran
