#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// How a groom keeps its sizes on a scalp of another size.
enum class ScaleMode : int32_t {
    area = 0,      // by the square root of the scalp's area over the reference area
    transform = 1, // by the host's scale value over its reference
    off = 2,       // never
};

// transform for exactly "transform", off for exactly "off", area for any other text.
ScaleMode scaleModeFromName(const std::string& name);

// "transform", "off", and "area" for every other value.
std::string scaleModeName(ScaleMode mode);

} // namespace velloran
