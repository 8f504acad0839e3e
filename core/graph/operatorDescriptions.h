#pragma once

#include "graph/ParamSpec.h"
#include "graph/Port.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// What the user interface learns about node types, as compact JSON with members in key order.
// Nothing here raises an error of its own.

// One object per registered type, in type-name order: label, category and its title and order,
// catalogue order, role, keywords, hidden flag, description, version, the channels it always
// writes, its ports and its parameters. Creates and drops one operator of every type.
std::string operatorDescriptionsJson();

// One parameter: kind, default, help, unit, choices, flags, channel use, display decimals,
// limits and slider range, show and unit rules, and the port it offers when exposed.
std::string paramSpecJson(const ParamSpec& spec);

// Digits shown after the point: 0 for integers and pixels, fixed for the angle, fraction,
// colour, turns and seconds units, else from the slider range (or twice a float default).
int paramDecimals(const ParamSpec& spec, const std::string& kindName);

// {"name", "type"}, with "optional" when asked and "valueKind" for a Value port.
nlohmann::json portJson(const Port& port, bool withOptional);

} // namespace velloran
