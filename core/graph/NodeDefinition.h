#pragma once

#include "graph/Port.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace velloran {

// The readers of a Compound's or Script's "definition" text. Each parses the text itself and
// throws GraphError at the first fault.

// The definition as a JSON object. Throws "the definition is not a JSON object" for text that
// is not JSON or not an object.
nlohmann::json parseDefinitionObject(const std::string& text);

// The node's input ports from "inputs", in order (none when absent): each a name, a type
// (Strands by default), an optional flag and a value kind (any by default).
std::vector<Port> readDefinitionInputs(const std::string& text);

// The exposed parameters from "expose": exposed name to "node.param", kept as written.
std::map<std::string, std::string> readExposedParams(const std::string& text);

// The inner graph, "graph", as compact JSON text. Throws "the definition has no graph" when it
// is missing or not an object.
std::string definitionGraph(const std::string& text);

} // namespace velloran
