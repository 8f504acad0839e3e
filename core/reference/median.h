#pragma once

#include <vector>

namespace velloran {

// The element at index n / 2 after selection (the upper middle for an even count); 0 when
// empty.
float median(std::vector<float> values);

} // namespace velloran
