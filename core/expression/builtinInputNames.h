#pragma once

#include <string>
#include <vector>

namespace velloran {

// The 54 names scripts and expressions read by themselves: the script inputs, the expression
// variables, the vector names not yet listed, the compatibility aliases, then "F" and "pi".
// Built once per process.
const std::vector<std::string>& builtinInputNames();

} // namespace velloran
