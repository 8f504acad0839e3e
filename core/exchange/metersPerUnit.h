#pragma once

#include <string>

namespace velloran {

// Metres per scene unit of a units name: "m" 1, "mm" 0.001, "in" 0.0254, "ft" 0.3048, anything
// else ("cm" included, compared exactly and case-sensitively) 0.01.
double metersPerUnit(const std::string& units);

} // namespace velloran
