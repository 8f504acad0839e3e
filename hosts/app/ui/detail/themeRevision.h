#pragma once

#include <cstdint>

namespace velloran::app::theme::detail {

// Counts the changes of the current theme's name and of the theme folder, so that the merged
// document knows when to rebuild with one comparison.
std::uint64_t themeRevision();
void changeThemeRevision();

} // namespace velloran::app::theme::detail
