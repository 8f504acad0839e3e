#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// What a node's param measures, resolved through the node catalogue, Script declarations and
// Compound exposures. A node "type" (or a declaration's "type" or "unit") of another kind than
// text fails with the JSON library's type error.

// The node's own value of the param, else its description's "default" (null when absent), else
// null.
nlohmann::ordered_json effectiveParamValue(const nlohmann::ordered_json& node,
                                           const std::string& name);

// Whether a "unitWhen" condition holds for the node: true for a condition that is no object or
// names no "param"; else whether its "in" texts hold that param's effective value as text (a
// text itself, any other value its compact dump).
bool unitWhenHolds(const nlohmann::ordered_json& node, const nlohmann::ordered_json& condition);

// The param's unit ("length", "width", "density", "perLength" or another text), or empty: the
// description's "unit" while its "unitWhen" holds; a Script declaration's ("length" for that
// type, the declared "unit" for "number"); a Compound's exposed inner param one level deeper.
// Empty beyond depth 16.
std::string paramUnit(const nlohmann::ordered_json& node, const std::string& name, int depth = 0);

} // namespace velloran
