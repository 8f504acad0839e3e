#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::detail {

// hashBytes of each of the blocks [first, first + count) of `blockBytes` bytes of data[0, bytes)
// (the last block of the array may be shorter), into out[0, count). Four blocks of equal length
// run their hash chains side by side: one chain waits on its multiplies, about 17 cycles a word,
// and four keep the core busy (the display keys of a million strands 2.3 times as fast).
void hashBlocks(const void* data, std::size_t bytes, std::size_t blockBytes, std::size_t first,
                std::size_t count, uint64_t* out);

} // namespace velloran::detail
