#pragma once

namespace velloran {

// The width over which a Gaussian cloud of strands of total width x (in units of its standard
// deviation) covers the background, counted as if opaque: 0 for x <= 0 or NaN, x below 0.001,
// +infinity for +infinity, else the 96-step midpoint sum of 1 - exp(-x phi(c)) over
// [-R, R], R = sqrt(2 max(ln x, 0)) + 4.5, in double precision.
float coverageWidth(float x);

} // namespace velloran
