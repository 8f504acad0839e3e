#pragma once

#include <string_view>

namespace velloran {

// The precedence of two version texts: -1 when a is older than b, 0 when equal, 1 when newer.
// A version is core parts of digits joined by ".", then optionally "-" and a pre-release and
// "+" and build metadata (identifiers of letters, digits and "-" joined by "."), after trimming
// white space and one leading "v". Semantic Versioning's rules, over any number of core parts
// (missing ones read as 0) with leading zeros accepted and digit strings of any length.
// Throws std::invalid_argument "not a version: '<text as given>'" naming a, else b.
int compareVersions(std::string_view a, std::string_view b);

} // namespace velloran
