#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace velloran::detail {

// The member readers node files and script definitions share. The context goes in front of
// every message ("params[0]: "); a value that is no object reads as one without members.

// The member, or null when it is absent or holds null.
const nlohmann::ordered_json* presentMember(const nlohmann::ordered_json& object, const char* key);

// The member's text; empty when absent or null. Throws GraphError context + "\"key\" must be
// text" for any other value.
std::string textField(const nlohmann::ordered_json& object, const char* key,
                      const std::string& context);

// The member's number (whole or not); none when absent or null. Throws GraphError context +
// "\"key\" must be a number" for any other value, a boolean too.
std::optional<double> optionalNumber(const nlohmann::ordered_json& object, const char* key,
                                     const std::string& context);

// A number written without fraction or exponent that is 1 or more (1.0 and 1e0 are not).
bool isWholeNumberFromOne(const nlohmann::ordered_json& value);

} // namespace velloran::detail
