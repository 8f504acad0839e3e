#pragma once

#include <string>

namespace velloran {

// The text, cut to the 255 bytes a Scatter warning or error holds.
std::string cutMessage(std::string text);

} // namespace velloran
