#pragma once

#include <nlohmann/json.hpp>

namespace velloran::app::detail {

// Whether the two values would write the same text: like ==, but 1 and 1.0 differ, and so
// do 0.0 and -0.0, as their texts do. No failure.
bool sameJson(const nlohmann::json& a, const nlohmann::json& b);

} // namespace velloran::app::detail
