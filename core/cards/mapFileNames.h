#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velloran {

// The map file name without extension: the pattern ("" means "{name}_{map}") with every
// "{name}", then every "{map}", then every "{res}" replaced; a pass never rescans its own
// insertions, a later pass sees them.
std::string expandMapFileName(std::string_view pattern, std::string_view name, std::string_view map,
                              int32_t res);

// Whether the text can name a file: non-empty, no byte below 0x20 and none of / \ : * ? " < > |.
bool isValidFileName(std::string_view text);

} // namespace velloran
