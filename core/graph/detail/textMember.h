#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace velloran::detail {

// The object's text member, empty when missing, without copying it; the JSON library's own
// error, as value() gives it, when `object` is not an object or the member is not text. The
// view lives as long as the member.
std::string_view textMember(const nlohmann::json& object, const char* key);

// Whether textMember is the text.
bool textMemberIs(const nlohmann::json& object, const char* key, std::string_view text);

} // namespace velloran::detail
