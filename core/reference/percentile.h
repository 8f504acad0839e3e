#pragma once

#include <vector>

namespace velloran {

// The value at index min(trunc((n - 1) q), n - 1) of the sorted values, found by selection;
// 0 for no values.
float percentile(std::vector<float> values, float q);

} // namespace velloran
