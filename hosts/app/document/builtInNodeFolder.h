#pragma once

#include <string>

namespace velloran::app {

// The built-in node folder: "nodes" beside the program, else the source tree's hosts/app/nodes;
// "/" separated; empty when neither exists.
std::string builtInNodeFolder();

} // namespace velloran::app
