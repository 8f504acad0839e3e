#pragma once

#include <string>
#include <string_view>

namespace velloran::app {

// The texture path of a map statement's arguments: leading options ("-s 1 1 1", "-bm 0.5")
// skipped with their numeric values, the remaining words joined by single spaces, '\' turned
// into '/', and a relative path put after the texture folder (which ends with its separator).
// Empty when no path is left.
std::string mtlMapPath(std::string_view arguments, std::string_view textureFolder);

} // namespace velloran::app
