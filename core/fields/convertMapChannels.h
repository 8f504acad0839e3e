#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// A per-vertex map converted between 1 and 4 channels: equal counts copy, a grey value v
// becomes (v, v, v, 1), a colour its luminance clamped to [0, 1]; a trailing partial group is
// dropped. Throws std::invalid_argument "convertMapChannels: a map has 1 channel (gray) or 4
// (color)" for any other count.
std::vector<float> convertMapChannels(const std::vector<float>& values, int32_t from, int32_t to);

} // namespace velloran
