#pragma once

#include <string>

namespace velloran {

struct GraphDocument;

// The error for an output whose points are not all finite, naming the furthest upstream node on
// the first-input chain from the output whose cached strands are not finite; without such a
// node (caching off, results trimmed, no graph) the message names none.
std::string nonFiniteMessage(const GraphDocument* graph);

} // namespace velloran
