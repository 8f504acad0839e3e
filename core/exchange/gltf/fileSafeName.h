#pragma once

#include <string>

namespace velloran {

// The text with every byte other than A-Z, a-z, 0-9, "-", "." and "_" replaced by "_" (each
// byte of a multi-byte UTF-8 character becomes one "_").
std::string fileSafeName(const std::string& text);

} // namespace velloran
