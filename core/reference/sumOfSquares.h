#pragma once

#include <span>

namespace velloran {

// The plain sum of the squared values, in order.
double sumOfSquares(std::span<const double> values);

} // namespace velloran
