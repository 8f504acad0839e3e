#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace velloran::detail {

// The object's text member without copying it: empty when the value is no object or lacks the
// member; the JSON library's type error when the member is not text. The view lives as long as
// the member.
std::string_view jsonText(const nlohmann::ordered_json& object, const char* key);

} // namespace velloran::detail
