#pragma once

#include <cstddef>

namespace velloran {

// Copies `bytes` bytes between non-overlapping ranges; above 1 MiB in parallel chunks of 1 MiB.
void parallelCopy(void* destination, const void* source, std::size_t bytes);

} // namespace velloran
