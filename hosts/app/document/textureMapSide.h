#pragma once

#include <cstdint>

namespace velloran::app {

// The side in texels of a new texture map's square image: the requested size clamped to
// 4 .. 16384.
int32_t textureMapSide(int32_t size);

} // namespace velloran::app
