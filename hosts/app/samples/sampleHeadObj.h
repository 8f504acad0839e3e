#pragma once

#include <string>

namespace velloran::app {

// Where the hairline lies on the head's UV map: a circle about (0.5, 0.5).
inline constexpr double sampleHairlineUvRadius = 0.4;

// The sample's head as OBJ text: a grid of rings about the crown down the scalp to the hairline,
// the face to the jaw and the neck (6,592 triangles facing out), every corner with the
// crown-centred polar UV: the crown at (0.5, 0.5), the hairline on the circle of radius
// sampleHairlineUvRadius and the neck's bottom on the circle of 0.5, so no seam and no overlap.
std::string sampleHeadObj();

} // namespace velloran::app
