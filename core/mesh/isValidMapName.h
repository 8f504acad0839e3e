#pragma once

#include <string_view>

namespace velloran {

// Whether `name` may name a scalp map: not empty, not starting with a digit, and made only of
// ASCII letters, ASCII digits and "_" (any byte of 0x80 or above makes it invalid).
bool isValidMapName(std::string_view name);

} // namespace velloran
