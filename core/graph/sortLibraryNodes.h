#pragma once

#include "graph/NodeLibrary.h"

#include <vector>

namespace velloran {

// Whether a goes before b: ASCII-lower-cased labels, then ids, both as unsigned bytes.
bool libraryNodeLess(const LibraryNode& a, const LibraryNode& b);

// Sorts the entries by libraryNodeLess, keeping the order of ties.
void sortLibraryNodes(std::vector<LibraryNode>& nodes);

} // namespace velloran
