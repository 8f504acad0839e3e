#pragma once

#include <string>

namespace velloran {

// The node library report the node graph editor reads, compact JSON {"nodes", "errors", "dirs",
// "userDir"}: every good entry with its menu category and order after the built-in types, every
// failed file with its message, the folders searched and the user's folder. Re-reads every node
// file.
std::string nodeLibraryJson();

} // namespace velloran
