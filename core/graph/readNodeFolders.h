#pragma once

#include "graph/NodeLibrary.h"

#include <string>
#include <vector>

namespace velloran {

// The entries of the ".vlnode" files (extension case-sensitive) directly in the folders, in
// search order and by file name within a folder; a repeated non-empty id is dropped, also
// behind a failed file; then sorted by sortLibraryNodes. Missing folders give nothing.
std::vector<LibraryNode> readNodeFolders(const std::vector<std::string>& folders);

// A text that changes whenever a node file in the folders is added, removed, moved, resized or
// rewritten: one directory pass, no file opened.
std::string nodeFolderSignature(const std::vector<std::string>& folders);

} // namespace velloran
