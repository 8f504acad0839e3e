#pragma once

#include "graph/GraphDocument.h"

#include <string>

namespace velloran {

// The document as pretty graph JSON (two-space indent, members in key order): the named nodes
// in name order with every parameter and their version, then the connections grouped by the
// node they enter, in slot order. Reading the text and writing again gives the same text.
// Throws only the JSON library's error for a text that is not valid UTF-8.
std::string writeGraphJson(const GraphDocument& document);

} // namespace velloran
