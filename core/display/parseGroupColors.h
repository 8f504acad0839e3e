#pragma once

#include "strands/Vec3f.h"

#include <map>
#include <string>

namespace velloran {

// Colour overrides by group name from pieces "name:#rrggbb" separated by single spaces: the name
// is everything before the last ':' (it may be empty or hold colons), the colour sRGB, returned
// linear. A piece without exactly '#' and six hexadecimal digits after its last ':' is ignored;
// a later piece of the same name replaces an earlier one.
std::map<std::string, Vec3f> parseGroupColors(const std::string& text);

} // namespace velloran
