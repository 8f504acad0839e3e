#pragma once

#include <vector>

namespace velloran {

// Subtracts the least-squares line through (i, values[i]) from every value.
void detrend(std::vector<float>& values);

} // namespace velloran
