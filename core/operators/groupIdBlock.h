#pragma once

#include <vector>

namespace velloran {

// The smallest multiple of 4194304 (2^22) above the largest whole part of the group ids, so
// that groups numbered from it cannot meet the given ones: NaN values and strands whose
// "_preview" is below 0.5 are left out; 0 when no value left is at or above 0. In double, so
// that a huge or infinite id reaches the caller's range check instead of an integer conversion.
double groupIdBlockAbove(const std::vector<float>& ids, const std::vector<float>* preview);

} // namespace velloran
