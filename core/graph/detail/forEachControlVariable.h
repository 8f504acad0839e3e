#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace velloran::detail {

// Calls visit(control, unit) for each variable of an Expression node's "variables" text (in
// params) that names both a control and a unit. A text that is no JSON object visits nothing.
void forEachControlVariable(
    const nlohmann::ordered_json& params,
    const std::function<void(const std::string& control, const std::string& unit)>& visit);

} // namespace velloran::detail
