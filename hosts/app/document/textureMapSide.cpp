/*
 * Bounds a requested texture side: 0 gives 4, 1000 stays, 20000 gives 16384.
 */
#include "app/document/textureMapSide.h"

#include <algorithm>

namespace velloran::app {

int32_t textureMapSide(int32_t size) { return std::clamp(size, 4, 16384); }

} // namespace velloran::app
