#pragma once

#include <string>

namespace velloran {

// The text made safe inside a double-quoted USD doc string: line feeds, carriage returns and
// backslashes become spaces, double quotes single quotes; nothing is escaped.
std::string usdDocText(std::string text);

} // namespace velloran
