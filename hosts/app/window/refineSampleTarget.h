#pragma once

#include <cstdint>

namespace velloran::app {

// The sample count a refining view accumulates towards: the lighting's refine samples within
// 1 to 256.
int32_t refineSampleTarget(int32_t refineSamples);

} // namespace velloran::app
