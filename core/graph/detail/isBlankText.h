#pragma once

#include <string>

namespace velloran::detail {

// Whether the text holds nothing but spaces, tabs, carriage returns and line feeds; graph
// readers take such text as no graph at all.
bool isBlankText(const std::string& text);

} // namespace velloran::detail
