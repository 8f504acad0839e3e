/*
 * Translates brush modes to and from their names and restores a brush after a temporary mode.
 * Parsing tries the modes' own names before the aliases.
 */
#include "brush/BrushMode.h"

#include "brush/BrushToolSettings.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velloran {
namespace {

// Indexed by enum value in both directions, so the order must match BrushMode: "cut" is at 11.
constexpr std::array<const char*, 15> modeNames = {
    "comb",       "smooth",  "lift",  "length", "shape", "paint",     "twist", "curl",
    "straighten", "attract", "erase", "cut",    "slide", "direction", "noise"};

// Used for parsing alone; a brush parsed from "clump" is named "paint" afterwards.
constexpr std::array<std::pair<std::string_view, BrushMode>, 3> aliases = {{
    {"attribute", BrushMode::paint},
    {"clump", BrushMode::paint},
    {"move", BrushMode::slide},
}};

} // namespace

BrushMode parseBrushMode(const std::string& name) {
    for (std::size_t i = 0; i < modeNames.size(); ++i)
        if (name == modeNames[i])
            return static_cast<BrushMode>(i);
    for (const auto& [alias, mode] : aliases)
        if (name == alias)
            return mode;
    throw std::invalid_argument("unknown brush mode '" + name + "'");
}

const char* brushModeName(BrushMode mode) {
    const auto value = static_cast<int32_t>(mode);
    // The value is signed, so both ends are checked before indexing.
    if (value < 0 || value >= static_cast<int32_t>(modeNames.size()))
        return modeNames[0];
    return modeNames[static_cast<std::size_t>(value)];
}

void restoreBrushMode(BrushParams& brush, BrushMode saved) {
    brush.mode = saved;
    brush.smoothTubes = false;
}

} // namespace velloran
