#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::detail {

// Whether a float image handed to the writers is one they can read: 1, 3 or 4 channels, a size
// above 0, and width x height x channels samples.
bool isWritableFloatImage(int32_t width, int32_t height, int32_t channels, std::size_t samples);

} // namespace velloran::detail
