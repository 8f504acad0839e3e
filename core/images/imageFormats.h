#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// The image format a text names: without surrounding blanks, tabs, carriage returns and line
// feeds, lower-cased, without one leading full stop; "tif" and "tiff" give "tiff", "tga",
// "png" and "exr" stay, any other text gives "".
std::string normalizeImageFormat(std::string_view text);

// The bit depths the format a text names (normalised first) allows, the first being the
// fallback: tga 8; png 8, 16; tiff 8, 16, 32; exr 16, 32; none for any other text.
std::vector<int> imageFormatBitDepths(std::string_view text);

} // namespace velloran
