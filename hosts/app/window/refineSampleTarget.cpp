/*
 * Bounds the sample count at both ends: 0 becomes 1 and 500 becomes 256.
 */
#include "app/window/refineSampleTarget.h"

#include <algorithm>

namespace velloran::app {

int32_t refineSampleTarget(int32_t refineSamples) { return std::clamp(refineSamples, 1, 256); }

} // namespace velloran::app
