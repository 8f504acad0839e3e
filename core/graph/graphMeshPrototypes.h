#pragma once

#include <string>
#include <vector>

namespace velloran {

// The mesh names (not built in) that the Instance and Scales nodes of a graph JSON text ask for,
// anywhere in the document (compound graphs included), sorted by bytes, each once. An empty
// text reads as "{}"; a text that does not parse gives an empty list. Never throws for bad text.
std::vector<std::string> graphMeshPrototypes(const std::string& graphText);

} // namespace velloran
