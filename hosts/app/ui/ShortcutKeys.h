#pragma once

#include <string>
#include <string_view>

namespace velloran::app {

// The keys text of the first row of the application's shortcut table with this action id whose
// context bits share a bit with the mask; empty when no row matches.
std::string shortcutKeys(std::string_view actionId, int contextMask);

} // namespace velloran::app
