#pragma once

#include <bit>
#include <cstdint>

namespace velloran::gpu::test {

// A float's bits, as a kernel's uint words carry it.
inline uint32_t floatBits(float value) { return std::bit_cast<uint32_t>(value); }

} // namespace velloran::gpu::test
