#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace velloran::app {

// The section that starts collapsed, and takes "advanced" parameters.
inline constexpr const char* advancedSectionName = "Advanced";

// The section a parameter description entry goes in: "Advanced" when "advanced" is true or
// "group" is "Advanced"; else its "group" when named groups are allowed; else the unnamed
// section (empty).
std::string paramSection(const nlohmann::json& param, bool namedGroups);

// The named groups of the parameters, once each in order of first appearance ("Advanced" and
// the unnamed section left out). A node uses them only when there are two or more.
std::vector<std::string> namedParamGroups(const nlohmann::json& params);

} // namespace velloran::app
