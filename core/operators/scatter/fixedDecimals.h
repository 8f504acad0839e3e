#pragma once

#include <string>

namespace velloran {

// The number with that many decimals, as "%.Nf" prints it in the "C" locale, whatever the
// process locale.
std::string fixedDecimals(double value, int decimals);

} // namespace velloran
