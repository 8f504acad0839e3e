/*
 * Asks the theme for the font on each call and caches nothing.
 */
#include "app/overlay/railFont.h"

#include "app/ui/themeFonts.h"

namespace velloran::app {

QFont railFont() { return theme::uiFont(13, 700); }

} // namespace velloran::app
