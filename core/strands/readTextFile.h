#pragma once

#include <string>

namespace velloran {

// The whole content of the file at the UTF-8 path text, bytes as they are (no line-ending
// conversion). Throws std::runtime_error "cannot read " + path when it cannot be opened.
std::string readTextFile(const std::string& path);

} // namespace velloran
