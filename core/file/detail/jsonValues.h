#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::detail {

// A number (or boolean, 0 or 1) as an integer in [lo, hi], a floating value truncated toward
// zero; empty outside the range. The JSON library's type error for any other value.
std::optional<int64_t> integerIn(const nlohmann::json& value, int64_t lo, int64_t hi);

// The same for the whole unsigned 64-bit range.
std::optional<uint64_t> unsignedIn(const nlohmann::json& value);

// integerIn, else GroomFileError "groom file: '<member>' holds a number out of range".
int64_t integerMember(const nlohmann::json& value, int64_t lo, int64_t hi,
                      const std::string& member);

// Throws GroomFileError prefix + "nested deeper than 512 levels" when the JSON text nests
// arrays and objects deeper than that; the library's writer recurses once per level.
void checkNesting(std::string_view text, const std::string& prefix);

// Empty, or only spaces, tabs, carriage returns and line feeds.
bool isBlank(std::string_view text);

} // namespace velloran::detail
