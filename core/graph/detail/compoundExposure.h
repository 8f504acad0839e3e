#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran::detail {

// The member when it is an object, else null.
const nlohmann::ordered_json* objectMember(const nlohmann::ordered_json& object, const char* key);

// The node's params "definition" when both are objects, else null.
const nlohmann::ordered_json* compoundDefinition(const nlohmann::ordered_json& node);

// The "graph" member of the node's params "definition" (both objects), or null.
nlohmann::ordered_json* definitionGraph(nlohmann::ordered_json& compound);

// What a Compound's "expose" entry for a param names: the inner node of its definition graph and
// that node's param, from "node.param" split at the first "." (the whole text and an empty
// param when it holds no "."). `node` is null when the params, definition or expose is missing
// or no object, the entry is no text, or the definition graph has no node of that name.
struct CompoundExposure {
    const nlohmann::ordered_json* node = nullptr;
    std::string param;
    bool hasDot = false;
};
CompoundExposure compoundExposure(const nlohmann::ordered_json& compound, const std::string& param);

} // namespace velloran::detail
