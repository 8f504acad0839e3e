#pragma once

#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <vector>

namespace velloran {

// One inner param shown on an inserted look's Compound.
struct ExposedParam {
    std::string name; // the Compound's param, unique on it
    std::string node; // the inner node
    std::string param;
};

// The node types whose params an automatic choice offers first, in that order.
const std::vector<std::string>& lookNodeTypes();

// The first node of the array named `name` whose "type" is not "Input", or null.
const nlohmann::ordered_json* findExposableNode(const nlohmann::ordered_json& nodes,
                                                const std::string& name);

// The wanted name unless it is empty or taken, else node + Param (first letter upper-cased),
// then with 2, 3 ... appended until free; added to the taken names.
std::string uniqueExposedName(const std::string& wanted, const std::string& node,
                              const std::string& param, std::set<std::string>& taken);

// The params of an inserted look's inner nodes to expose: the preset's "exposed" list when it
// has one (an empty list exposes nothing), each described param of a look node once; else at
// most six, one per node, the look node types first: each node's first plain int or float param
// that is not advanced, set to no text, and fed by no input or preset control. Missing keys read
// as their defaults; a "node", "param" or "type" of another kind than text fails with the JSON
// library's type error.
std::vector<ExposedParam> chooseExposedParams(const nlohmann::ordered_json& preset,
                                              const nlohmann::ordered_json& innerNodes,
                                              std::set<std::string> taken);

} // namespace velloran
