#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct PreparedView;

// Per pixel the exact Euclidean distance to the nearest set byte of the width x height mask
// (0 on the set); 100000 everywhere when nothing is set.
std::vector<float> distanceToSet(const std::vector<uint8_t>& mask, int width, int height);

// Per pixel of the view's grid the distance to the nearest pixel its scalp does not cover.
std::vector<float> distanceInsideCoverage(const PreparedView& view);

} // namespace velloran
