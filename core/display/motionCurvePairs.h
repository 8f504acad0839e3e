#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The line pairs a moving view draws of curves given as line pairs, where a pair that begins
// at the point the pair before ended continues its curve: whole curves, evenly spaced by their
// order at `share` of them, the first kept. A share of 1 or more keeps every pair; a trailing
// odd index is dropped.
std::vector<uint32_t> motionCurvePairs(const std::vector<uint32_t>& pairs, float share);

} // namespace velloran
