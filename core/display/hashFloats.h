#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran {

// Floats per block of hashFloats.
inline constexpr std::size_t hashFloatsBlock = 262144;

// Content hash of `count` floats: hashBytes of the array of the hashBytes of each block of
// hashFloatsBlock floats (the last block may be shorter). Blocks are hashed in parallel, so
// the result does not depend on the thread count. values may be null when count is 0.
uint64_t hashFloats(const float* values, std::size_t count);

// Bytes per chunk of hashBytesParallel.
inline constexpr std::size_t hashBytesChunk = 1048576;

// Content hash of a byte range: hashBytes of it up to hashBytesChunk bytes; beyond,
// hashCombine(hashBytes of the array of the hashBytes of each chunk of hashBytesChunk bytes
// (the last may be shorter), bytes). Chunks are hashed in parallel; data may be null when bytes
// is 0.
uint64_t hashBytesParallel(const void* data, std::size_t bytes);

} // namespace velloran
