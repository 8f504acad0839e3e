#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::app::detail {

// The member of an object, or null for a missing member or a value that is no object.
inline const nlohmann::json* jsonField(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A string member's text; empty for anything else.
inline std::string textField(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = jsonField(object, key);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// True only for a member that is the boolean true.
inline bool flagField(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = jsonField(object, key);
    return member && member->is_boolean() && member->get<bool>();
}

// A number member (integer, unsigned or floating) as a double, or null.
inline const nlohmann::json* numberField(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = jsonField(object, key);
    return member && member->is_number() ? member : nullptr;
}

} // namespace velloran::app::detail
