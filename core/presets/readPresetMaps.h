#pragma once

#include "presets/RequiredMap.h"

#include <string>
#include <vector>

namespace velloran {

// The maps the preset requires, one per element of "requires"."maps" that is an object with a
// non-empty text "name"; none when either level is missing or of another kind. Throws
// std::runtime_error "the preset is not a JSON object" for a text that is not one.
std::vector<RequiredMap> readPresetMaps(const std::string& presetText);

} // namespace velloran
