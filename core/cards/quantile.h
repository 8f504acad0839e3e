#pragma once

#include <cstddef>
#include <vector>

namespace velloran {

// The element a full ascending sort would put at index round((n - 1) x q), halves away from zero
// (q is clamped to [0, 1]); 0 for no values. NaN counts as larger than every number. Reorders the
// values (a selection, not a sort).
float quantile(std::vector<float>& values, float q);

// quantile over values[0 .. count).
float quantile(float* values, std::size_t count, float q);

} // namespace velloran
