#pragma once

#include "cards/CardMapPreset.h"

#include <vector>

namespace velloran {

// The four built-in presets, in this order: "Unreal Hair Cards", "Unreal (packed)", "Unity
// HDRP Hair" and "Separate maps (all)". Built once, read by any thread.
const std::vector<CardMapPreset>& builtinCardMapPresets();

} // namespace velloran
