#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Helpers of the preset tests that write graph JSON by hand.
namespace velloran::presettest {

// A node's JSON: its name and type, then the members of `extra`.
inline nlohmann::ordered_json
node(const std::string& name, const std::string& type,
     const nlohmann::ordered_json& extra = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json result = {{"name", name}, {"type", type}};
    for (const auto& item : extra.items())
        result[item.key()] = item.value();
    return result;
}

} // namespace velloran::presettest
