#pragma once

#include <QString>

namespace velloran::app::theme {

// The application's style sheet in the current theme's colours: the built-in rules, with border
// rules appended in themes that are not glass.
QString styleSheet();

} // namespace velloran::app::theme
