#pragma once

#include "graph/unitScale.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// Scaling a graph's sizes by their units for another scalp size. Every product is stored as a
// floating-point number. A node "type" of another kind than text fails with the JSON library's
// type error.

// The value scaled by the unit's factor (a copy when the factors hold none): a map-bound object
// (kind other than "vec3") gets its number "min" and "max" scaled and, without "max", "max" set
// to the factor; an array its numbers; a number itself; anything else is copied.
nlohmann::ordered_json scaleParamValue(const nlohmann::ordered_json& value, const std::string& kind,
                                       const std::string& unit, const UnitFactors& factors);

// An Expression node's "variables" text with the number "value" of every variable that carries a
// "unit" scaled, as compact text; the given value itself when it is no text, does not parse to
// an object or nothing changed.
nlohmann::ordered_json scaleExpressionVariables(const nlohmann::ordered_json& variables,
                                                const UnitFactors& factors);

// Gives the node explicit scaled defaults for its type's unset params that carry a unit and a
// number default (or an array default holding a number other than 0).
void fitNodeDefaults(nlohmann::ordered_json& node, const UnitFactors& factors);

// Scales every node of the graph in place, Compound definitions down to depth 16, units and
// kinds resolved on each node's values before scaling; unset params get scaled defaults.
void scaleGraphNodes(nlohmann::ordered_json& graph, const UnitFactors& factors, int depth = 0);

// The graph text with its sizes scaled by s, as compact JSON. The text itself (the same bytes)
// when s changes nothing or the text is not a JSON object; blank text scales the default graph.
std::string scaleGraphText(const std::string& text, double s);

} // namespace velloran
