#pragma once

#include <cstdint>

namespace velloran::gpu::detail {

// Workgroups needed to cover `a` items at `b` per group.
inline uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

} // namespace velloran::gpu::detail
