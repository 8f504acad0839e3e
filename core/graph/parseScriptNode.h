#pragma once

#include "graph/NodeDefinition.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace velloran {

// Reads and checks a script node's definition: its inputs (strands, then at most guides), its
// output, the channels it writes, its script and its params with their types, ranges, defaults
// and labels. Throws GraphError with the first broken rule's message; JSON nulls count as
// absent members.
NodeDefinition parseScriptNode(const std::string& text);

// The same for a definition already parsed. Named apart from the text overload, which a string
// literal could otherwise call as either.
NodeDefinition parseScriptNodeJson(const nlohmann::ordered_json& definition);

// Whether the text is a word: an ASCII letter or "_", then ASCII letters, digits or "_".
bool isParamName(std::string_view text);

} // namespace velloran
