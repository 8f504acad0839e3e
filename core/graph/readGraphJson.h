#pragma once

#include "graph/GraphDocument.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The document of a graph text. Blank text and an object without members give the default
// graph. Throws GraphError: the reader's own messages as they stand, the JSON library's
// (syntax, wrong kinds, missing keys) behind "invalid graph JSON: ".
GraphDocument parseGraphDocument(const std::string& text);

// The document of a parsed graph: nodes created in array order, then backdrops, connections
// and the output node; the first fault ends the reading. Throws GraphError, and lets the JSON
// library's own errors pass.
GraphDocument readGraphJson(const nlohmann::json& document);

} // namespace velloran
