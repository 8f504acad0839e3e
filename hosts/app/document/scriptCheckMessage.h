#pragma once

#include <string>

namespace velloran::app {

// The errors of a script definition check report (JSON text {"errors": [...]}) one a line, in
// order: "line L, column C: " + message for an error with a line above 0, else the message
// alone. Empty for a report without errors or text that is no report.
std::string scriptCheckMessage(const std::string& report);

} // namespace velloran::app
