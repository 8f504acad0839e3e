#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// Fills in what the node's type says it should hold, leaving every existing value: its type's
// "version" when it has none, an object "params" with every param default it lacks, a Script's
// declared params (nothing when its script fails), and the same for the nodes inside a
// Compound's definition while `depth` (0 at the top) is below 16. A node of no known type stays
// as it is. The JSON library's errors pass through.
void completeNode(nlohmann::json& node, int depth);

// A graph text in its stored form: library references expanded, every node completed, compact
// with members in key order. Throws GraphError "the graph is not a JSON object".
std::string normalizeGraphText(const std::string& text);

} // namespace velloran
