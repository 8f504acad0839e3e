#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::app::detail {

// Members read with a typed default: a missing member, a value that is not an object, and a
// member of another JSON type all read as the default, so a stray value never throws.
std::string textMember(const nlohmann::json& object, const char* key,
                       const std::string& fallback = {});
bool boolMember(const nlohmann::json& object, const char* key, bool fallback = false);
// The member, or null when missing or when `object` is not an object.
const nlohmann::json* findMember(const nlohmann::json& object, const char* key);
// The member's text in place, or null when it is missing or no text: lookups compare names
// without copying them.
const std::string* textPointer(const nlohmann::json& object, const char* key);
// Whether the member is the text `text`.
bool textMemberIs(const nlohmann::json& object, const char* key, const std::string& text);

} // namespace velloran::app::detail
