#pragma once

#include <string>

namespace velloran {

struct GuidePlacement;

// Replaces the placement's tube by a "tube" JSON object read over it; "shape" names a built-in
// shape (clearing the shape name) or a custom one kept by name. Throws std::invalid_argument
// "placement tube: <parser message>", "placement tube: a JSON object", "placement tube: shape
// is a name" or the tube reader's and name check's errors, changing nothing.
void setPlacementTube(GuidePlacement& placement, const std::string& text);

// The placement's tube as compact JSON, "shape" holding the custom shape name when set.
std::string placementTubeJson(const GuidePlacement& placement);

} // namespace velloran
