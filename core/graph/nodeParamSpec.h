#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// A Script node's own declaration of `param`: the first object named so in the node's
// params "definition" "params" array; null for another node type or when any step is missing
// or no object, or nothing matches.
const nlohmann::ordered_json* scriptParamSpec(const nlohmann::ordered_json& node,
                                              const std::string& param);

// How the node's type describes `param`: the catalogue's description, else the Script
// declaration, else, for a Compound at depth 16 or less, the description of the inner param its
// "expose" entry names ("node.param", split at the first "."), searched in the node's own
// definition one level deeper. Null when none; a result inside the node lives as long as it.
const nlohmann::ordered_json* nodeParamSpec(const nlohmann::ordered_json& node,
                                            const std::string& param, int depth = 0);

// The "kind" of nodeParamSpec at depth 0; empty when there is none.
std::string nodeParamKind(const nlohmann::ordered_json& node, const std::string& param);

} // namespace velloran
