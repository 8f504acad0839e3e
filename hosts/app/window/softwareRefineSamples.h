#pragma once

#include <cstdint>

namespace velloran::app {

// The refine samples look-dev starts with on a CPU rasteriser, where each sample takes seconds:
// the untouched default count becomes 16, a count the user chose is kept.
int32_t softwareRefineSamples(int32_t refineSamples);

inline constexpr int32_t softwareRefineSampleCap = 16;

} // namespace velloran::app
