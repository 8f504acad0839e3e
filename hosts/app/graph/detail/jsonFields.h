#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace velloran::app::graphjson {

// Members of graph, description and catalogue JSON read with typed defaults: a missing member, a
// member of another type and a value that is no object all read as the default, so that a stray
// value never throws out of the view.

inline const nlohmann::json* field(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

inline std::string textField(const nlohmann::json& object, const char* key,
                             const std::string& fallback = {}) {
    const nlohmann::json* value = field(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

inline bool boolField(const nlohmann::json& object, const char* key, bool fallback = false) {
    const nlohmann::json* value = field(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

inline double numberField(const nlohmann::json& object, const char* key, double fallback) {
    const nlohmann::json* value = field(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

// An integer member, clamped to 32 bits.
inline int32_t intField(const nlohmann::json& object, const char* key, int32_t fallback) {
    const nlohmann::json* value = field(object, key);
    if (!value || !value->is_number_integer())
        return fallback;
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    if (value->is_number_unsigned())
        return value->get<uint64_t>() > uint64_t(highest) ? highest
                                                          : int32_t(value->get<uint64_t>());
    const int64_t number = value->get<int64_t>();
    return number < lowest ? lowest : number > highest ? highest : int32_t(number);
}

// The member when it is an array, else null.
inline const nlohmann::json* arrayField(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = field(object, key);
    return value && value->is_array() ? value : nullptr;
}

} // namespace velloran::app::graphjson
