#pragma once

#include "graph/ParamSpec.h"

#include <string>
#include <vector>

namespace velloran {

class Operator;

// How much of a node's result is used.
enum class AffectLevel : int {
    // The result unchanged.
    whole = 0,
    // The strands as they came in: the node is passed over.
    none = 1,
    // The node runs and its first output is blended with its first input.
    partial = 2,
};

// The common "affect" specification when the node takes affect, else nothing.
std::vector<ParamSpec> commonParamSpecs(const Operator& op);

// The level of the node's "affect": partial for a bound field or a map, by the number for a
// number or integer (1 or more whole, 0 or less none), whole for anything else and whenever
// the node does not take affect.
AffectLevel affectLevel(const Operator& op);

// Whether the channel holds ids (switched at 0.5, never mixed): a name of more than two
// characters ending in "Id".
bool isIdChannel(const std::string& name);

} // namespace velloran
