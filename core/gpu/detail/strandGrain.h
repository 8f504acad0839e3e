#pragma once

#include <cstddef>

namespace velloran::gpu::detail {

// Strands per task of the parallel loops that pack or compare strand data for upload.
inline constexpr std::size_t strandGrain = 4096;

} // namespace velloran::gpu::detail
