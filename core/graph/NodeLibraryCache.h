#pragma once

#include "graph/NodeLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {

// The listing of the node folders from the process-wide cache: served as it is within one
// second of the last check while the folder list is unchanged; after that one directory pass
// decides whether the files are read again. Files are read and checked outside the cache lock;
// other threads wait for a rebuild, while a nested call on the rebuilding thread (a node file
// whose graph names another library node) gets the listing as it stood before the rebuild.
std::vector<LibraryNode> folderNodeLibrary();

// Makes the next listing read every node file again.
void invalidateNodeLibrary();

// The extra folder searched last (the application's "nodes" folder); invalidates the listing.
void setNodeLibraryDocumentFolder(const std::string& folder);
std::string nodeLibraryDocumentFolder();

// Nanoseconds of a steady clock; the cache's window is measured with it.
using NodeLibraryClock = std::function<std::int64_t()>;

// Installs the cache's clock (null: the steady clock) and returns the one it replaces.
NodeLibraryClock setNodeLibraryClock(NodeLibraryClock clock);

} // namespace velloran
