#pragma once

namespace velloran {

// v snapped to a logarithmic grid of 230 steps per decade (neighbours about 1 % apart) laid
// relative to the unit: v / unit is snapped, then scaled back. A unit of 1, or one that is not
// above 0 or not finite, snaps v itself. Values not above 0 or not finite come back unchanged.
float quantizeRelative(float v, double unit);

} // namespace velloran
