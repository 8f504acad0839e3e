#pragma once

#include <cstdint>
#include <string_view>

namespace velloran::gpu {

inline constexpr uint64_t fnv1aBasis = 0xcbf29ce484222325ull;

// 64-bit FNV-1a over the bytes, continuing from `hash` (each byte XORed in, then multiplied by
// the prime 0x100000001b3): the salt's number and the program-binary cache keys.
uint64_t fnv1a64(std::string_view bytes, uint64_t hash = fnv1aBasis);

} // namespace velloran::gpu
