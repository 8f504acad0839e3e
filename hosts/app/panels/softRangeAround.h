#pragma once

#include <utility>

namespace velloran::app {

// The slider range (low, high) around a scaled default when the description gives no soft
// range: high = max(2|x|, 1), low = -high for a negative x, else 0.
std::pair<double, double> softRangeAround(double x);

} // namespace velloran::app
