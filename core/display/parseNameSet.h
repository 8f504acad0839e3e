#pragma once

#include <set>
#include <string>

namespace velloran {

// The names of a text split at every space and every comma, empty pieces dropped; names stay
// exactly as written (case-sensitive, not trimmed).
std::set<std::string> parseNameSet(const std::string& text);

} // namespace velloran
