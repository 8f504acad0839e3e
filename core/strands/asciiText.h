#pragma once

#include <string>
#include <string_view>

namespace velloran {

// Letters A to Z (a to z) changed case, every other byte as it is, whatever the locale.
char asciiLower(char c);
char asciiUpper(char c);

// The text with A to Z lower-cased and every other byte unchanged.
std::string toLowerAscii(std::string_view text);

// The text without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string_view trimBlanks(std::string_view text);

} // namespace velloran
