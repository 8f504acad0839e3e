#pragma once

#include <cstdint>
#include <string_view>

namespace velloran {

// The index of a painted map's channel by its name: "r" 0, "g" 1, "b" 2, "a" 3; -1 for any
// other text (upper case, longer names such as "rgb", the empty text).
int32_t channelIndex(std::string_view name);

} // namespace velloran
