#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran::detail {

// jsonText copied into a string of its own, for text kept past the JSON value or built on.
std::string jsonTextString(const nlohmann::ordered_json& object, const char* key);

} // namespace velloran::detail
