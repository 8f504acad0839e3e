#pragma once

#include <cstddef>
#include <vector>

namespace velloran {

// The element a full ascending sort would put at index round((n - 1) x q), halves away from zero
// (q is clamped to [0, 1]); 0 for no values. NaN counts as larger than every number. Found by
// selection in per-thread rooms; the values are left as they are.
float quantile(const std::vector<float>& values, float q);

// quantile over values[0 .. count).
float quantile(const float* values, std::size_t count, float q);

namespace detail {

// The element a full ascending sort (NaN after every number) would put at `index`; the values
// are left as they are. Requires index < count.
float selectNth(const float* values, std::size_t count, std::size_t index);

} // namespace detail

} // namespace velloran
