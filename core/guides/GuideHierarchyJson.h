#pragma once

#include "guides/CustomTubeShape.h"
#include "guides/GuideHierarchy.h"
#include "guides/HierarchyGuide.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace velloran {

// The hierarchy of a guide-data text (blank or {} give the empty one), its following children
// derived again from their parents. Guides are read in parallel from the pieces of a single
// byte scan, falling back to one whole parse on any problem. Throws std::runtime_error
// "invalid guide data: " + the problem.
GuideHierarchy readGuideHierarchy(const std::string& text);

// Compact guide data: "groups", "guides", "scalpTopology" (when not 0), "tubeShapes" (when
// any) and "version", guides converted in parallel. A NaN or infinite float is written as
// null, which reads back as the field's default.
std::string writeGuideHierarchy(const GuideHierarchy& hierarchy);

// One guide object. A shape name neither built in, nor "crescent", nor in the library leaves
// the tube round and is stored in *missingShape (may be null). Throws on a missing key, a value
// of the wrong type or an integer field out of range.
HierarchyGuide readGuide(const nlohmann::json& object, const TubeShapeLibrary& shapes,
                         std::string* missingShape);
nlohmann::json writeGuide(const HierarchyGuide& guide);

// A flat array x0, y0, z0, x1, ... (a null reads as 0). Throws std::runtime_error "point array
// length is not a multiple of 3", or the JSON library's error for another type.
std::vector<Vec3f> readPointArray(const nlohmann::json& array);
nlohmann::json writePointArray(const std::vector<Vec3f>& points);

} // namespace velloran
