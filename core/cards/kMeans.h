#pragma once

#include <cstddef>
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

// Per label (0 up to the largest), the first of its points nearest the mean of its points by
// squared distance (NaN after every number); empty without points. Requires labels numbered
// from 0 without gaps, one per point.
std::vector<std::size_t> clusterRepresentatives(const std::vector<std::vector<float>>& points,
                                                const std::vector<int32_t>& labels);

} // namespace velloran
