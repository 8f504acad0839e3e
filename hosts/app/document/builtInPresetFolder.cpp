/*
 * Looks the "presets" folder up afresh on every call, caching nothing.
 */
#include "app/document/builtInPresetFolder.h"

#include "app/document/builtInFolder.h"

namespace velloran::app {

std::string builtInPresetFolder() { return builtInFolder("presets"); }

} // namespace velloran::app
