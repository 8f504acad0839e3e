#pragma once

#include <string>
#include <string_view>

namespace velloran::detail {

// The byte upper-cased when it is an ASCII letter; every other byte as it is, whatever the locale.
char asciiUpper(char c);

// The text without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string_view trimBlanks(std::string_view text);

// The text with every '\' turned into '/'.
std::string forwardSlashes(std::string text);

} // namespace velloran::detail
