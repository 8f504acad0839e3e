#pragma once

#include "graph/ParamSpec.h"
#include "graph/ParamValue.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace velloran {

class Operator;

// The type's own specifications followed by each common one (the "affect" parameter) whose name
// the type does not declare itself.
std::vector<ParamSpec> paramSpecs(const Operator& op);

// paramSpecs followed by each of the node's content-dependent specifications whose name is not
// present yet.
std::vector<ParamSpec> allParamSpecs(const Operator& op);

// The default of the last of the node's specifications of that name, with *spec pointing at it;
// without one, *spec is null and the answer is the node's current value, or null. The pointers
// stay valid until the next call on the same thread.
const ParamValue* findParamSpec(const Operator& op, const std::string& name,
                                const ParamSpec** spec);

// The first param object of an operator description's "params" array whose "name" is the name;
// null when there is none or the description holds no such array.
const nlohmann::json* findParamSpec(const nlohmann::json& description, const std::string& name);

// Prepares a new node's parameters from paramSpecs: stores the default of every specification
// whose value is missing, and replaces the defaults and limits maps (the first specification of
// a name wins).
void applyParamSpecs(Operator& op);

} // namespace velloran
