#pragma once

#include <string>
#include <string_view>

namespace velloran::detail {

// The text with every '\' turned into '/'.
std::string forwardSlashes(std::string text);

} // namespace velloran::detail
