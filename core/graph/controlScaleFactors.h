#pragma once

#include <map>
#include <string>

namespace velloran {

// Per host control name (without "ctl_") the factor its value takes for a groom scale: the
// factor of the unit of the first binding of the control that has one, Expression variables
// before "paramControls" entries (a vector param's three controls each under its own name).
// Empty when the scale changes nothing or the text is not a JSON object; blank text reads as
// the default graph. A node "type" of another kind than text fails with the JSON library's type
// error.
std::map<std::string, double> controlScaleFactors(const std::string& graphText, double scale);

} // namespace velloran
