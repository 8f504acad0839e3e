#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velloran::detail {

// Appenders that write values exactly as the JSON library's compact dump() does, without
// building its values first: guide data is written after every stroke.

// A quoted string, escaped by the library when it holds anything but printable ASCII other than
// a quote or a backslash. Throws the library's error for text that is not UTF-8.
void appendJsonString(std::string& out, std::string_view text);
// The shortest text that reads back as the value ("1.0" for one, "null" when not finite).
void appendJsonNumber(std::string& out, double value);
void appendJsonInteger(std::string& out, int64_t value);
void appendJsonInteger(std::string& out, uint64_t value);

} // namespace velloran::detail
