#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// What the Shape brush paints on the tubes near it (BrushParams::tubeChannel).
enum class TubeChannel : int32_t { width = 0, flatness = 1, twist = 2 };

// "width", "flatness" or "twist", case-sensitive. Throws std::invalid_argument "the Shape brush
// paints width, flatness or twist, not '<name>'".
TubeChannel parseTubeChannel(const std::string& name);

// The channel's name; "width" for any value outside the enumeration.
const char* tubeChannelName(TubeChannel channel);

} // namespace velloran
