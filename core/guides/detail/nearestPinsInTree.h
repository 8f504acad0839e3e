#pragma once

#include <cstddef>

namespace velloran {

class PointIndex;
struct Vec3f;

namespace detail {

// How many nearest pins decide a flow direction.
constexpr std::size_t flowPinsConsidered = 6;

// The flowPinsConsidered points of the index nearest to the query (all of them if fewer), nearest
// first, equal distances in the order the walk met them and NaN distances last: their input
// indices and squared distances. Returns how many were written.
std::size_t nearestPinsInTree(const PointIndex& index, const Vec3f& query, std::size_t* indices,
                              float* distances);

} // namespace detail
} // namespace velloran
