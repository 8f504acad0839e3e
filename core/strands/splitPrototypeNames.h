#pragma once

#include <string>
#include <vector>

namespace velloran {

// The names of a prototype text: commas count as blanks, names are the runs of characters other
// than space, tab, carriage return and line feed. A text with no name at all gives one entry,
// the text unchanged, so the list is never empty.
std::vector<std::string> splitPrototypeNames(const std::string& text);

} // namespace velloran
