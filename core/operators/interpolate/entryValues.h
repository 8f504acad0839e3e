#pragma once

#include <cstddef>

namespace velloran {

struct BindingChunk;

// The twist of every entry in [first, first + count) of the chunk, 0 where none is stored. The
// output is zeroed in every case; returns false when the range holds no stored twist.
bool entryValues(const BindingChunk& chunk, std::size_t first, std::size_t count, float* values);

} // namespace velloran
