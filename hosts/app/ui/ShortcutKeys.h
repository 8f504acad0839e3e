#pragma once

#include <string>
#include <string_view>

namespace velloran::app {

// The keys text of the first row of the shortcut table whose id equals the action id exactly
// (case-sensitive) and whose hosts share a bit with the mask; empty when no row matches.
std::string shortcutKeys(std::string_view actionId, int hostMask);

} // namespace velloran::app
