#pragma once

#include <string>

namespace velloran::app {

// The path text with every backslash turned into a forward slash: the form of every path the
// document hands to the core or writes into a groom file.
std::string forwardSlashes(std::string path);

} // namespace velloran::app
