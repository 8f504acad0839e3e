#pragma once

namespace velloran {

// x snapped to 10^(m / stepsPerDecade) for a whole m: the smallest such value not below x
// (within 1e-9 of a step) when upward, else the nearest on the logarithmic scale. x itself
// when it is not above 0 or not finite.
float roundLog10(float x, int stepsPerDecade, bool upward);

} // namespace velloran
