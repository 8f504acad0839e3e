#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace velloran::detail {

// A JSON number or a non-empty array of numbers as floats. Throws std::invalid_argument
// "tube <key>: ..." for another type, an element that is no number, an empty array or a value
// that is not finite as a float.
std::vector<float> parseTubeValues(const nlohmann::json& value, const std::string& key);

} // namespace velloran::detail
