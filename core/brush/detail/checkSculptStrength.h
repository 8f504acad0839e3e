#pragma once

namespace velloran::detail {

// Throws std::invalid_argument "the Sculpt node's strength is 0: raise it to sculpt" for
// |strength| below 0.001 (or NaN), which no key can be divided by.
void checkSculptStrength(float strength);

} // namespace velloran::detail
