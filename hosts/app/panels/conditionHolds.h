#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran::app {

// Whether a "showWhen" or "unitWhen" condition {"param", "in"} holds for the value of its
// parameter: always for a condition that is no object or names no parameter; else when a string
// element of "in" equals the value's text (a string as it is, a boolean as "true" or "false",
// anything else as its compact JSON, so 2 is "2" and 2.0 is "2.0"). Never without "in".
bool conditionHolds(const nlohmann::json& condition, const nlohmann::json& value);

} // namespace velloran::app
