#pragma once

#include <map>
#include <string>
#include <utility>

namespace velloran::app {

// The collapsed flags the user set on the parameter panel's sections, by (node type, section
// name), for the whole run of the program: never saved, so every section starts in its default
// state in the next run. User-interface thread only.
std::map<std::pair<std::string, std::string>, bool>& collapsedSections();

} // namespace velloran::app
