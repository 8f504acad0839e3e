#pragma once

#include <string>
#include <string_view>

namespace velloran {

// The text without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string trimWhitespace(std::string_view text);

// The text with A to Z lower-cased and every other byte unchanged.
std::string toLowerAscii(std::string_view text);

} // namespace velloran
