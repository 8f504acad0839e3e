#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velloran::abc::detail {

// MurmurHash3 x64 128-bit with seed 0: h1 then h2. The key stored in front of every sample.
std::array<uint64_t, 2> murmurHash3(const void* data, std::size_t size);

} // namespace velloran::abc::detail
