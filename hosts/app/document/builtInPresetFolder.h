#pragma once

#include <string>

namespace velloran::app {

// The built-in preset folder: "presets" beside the program, else the source tree's
// hosts/app/presets; "/" separated; empty when neither exists.
std::string builtInPresetFolder();

} // namespace velloran::app
