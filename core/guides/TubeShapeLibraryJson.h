#pragma once

#include "guides/CustomTubeShape.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

class GuideHierarchy;

// Replaces the hierarchy's shape library by the document's "tubeShapes" (an array, or an
// object whose member values are taken in order): each entry's "name", "points" (x, y pairs;
// an odd last number is dropped) and "smooth" (default true). A shape that fails validation is
// left out with a load warning; a missing key or a value of the wrong type throws the JSON
// library's error. A document without the key empties the library.
void readTubeShapes(GuideHierarchy& hierarchy, const nlohmann::json& document);

// The library as a compact array of {"name", "points", "smooth"} in name order.
std::string writeTubeShapes(const TubeShapeLibrary& library);

} // namespace velloran
