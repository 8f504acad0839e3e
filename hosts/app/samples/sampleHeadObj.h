#pragma once

#include <string>

namespace velloran::app {

// The sample's scalp as OBJ text: the head's cap above the hairline as a grid of rings about
// the crown (4,032 triangles facing out), every corner with the crown-centred polar UV, the crown
// at (0.5, 0.5) and the hairline on the circle of radius 0.5, so no seam and no overlap.
std::string sampleHeadObj();

} // namespace velloran::app
