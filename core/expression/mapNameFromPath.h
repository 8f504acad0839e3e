#pragma once

#include <string>
#include <string_view>

namespace velloran {

// The map name a map path written for another groomer stands for: a text without "/", "\" and
// "${" unchanged; otherwise its last part after trailing separators are dropped, cut before an
// image extension (ptx, tx, tif, tiff, png, exr, jpg, jpeg, tga in any case).
std::string mapNameFromPath(std::string_view text);

} // namespace velloran
