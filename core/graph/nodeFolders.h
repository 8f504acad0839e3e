#pragma once

#include <string>
#include <vector>

namespace velloran {

// The node folders in search order: the trimmed, non-empty ";"-separated pieces of
// VELLORAN_NODE_PATH, then userNodeFolder, then the document folder, each when not empty.
// Repeats stay; nothing is tested for existence. Reads the environment on every call.
std::vector<std::string> nodeFolders();

// VELLORAN_USER_NODES when not empty; else "<user profile>/Documents/Velloran/nodes" with '/'
// separators; empty when neither is known.
std::string userNodeFolder();

} // namespace velloran
