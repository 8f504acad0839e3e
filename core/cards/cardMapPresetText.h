#pragma once

#include "cards/CardMapPreset.h"

#include <string>
#include <string_view>

namespace velloran {

// The first problem that keeps the preset from being written, or "" when there is none: its
// name, files, format, bit depth and normal, then each file's name, channel count, colour
// space and channels, such as "tga has no 16-bit form".
std::string validateCardMapPreset(const CardMapPreset& preset);

// Reads a preset file's JSON text: format normalised, normal and colour spaces lower-cased,
// number channels taken as their JSON text. Throws std::runtime_error "not JSON: ...", "a card
// map preset is a JSON object", "not a card map preset: ...", "unknown format ..." or the
// validation's message. The result is not built in and has no path.
CardMapPreset parseCardMapPreset(std::string_view text);

// The preset's file text, keys sorted and indented by two spaces, without the final line feed.
std::string cardMapPresetJson(const CardMapPreset& preset);

} // namespace velloran
